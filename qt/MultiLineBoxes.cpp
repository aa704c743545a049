#include "MultiLineBoxes.h"

#include <QPlainTextEdit>
#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <climits>
#include <vector>

namespace qthost {

namespace {

// The widgets keep one character per line end; the program's texts use CR LF.
QString WidgetText(const std::wstring& text) {
    QString result = QString::fromStdWString(text);
    result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return result;
}

// The widget position of a character position in the program's text. A rich edit counts a
// CR LF line end as one character, a plain edit box as two.
int WidgetPosition(const std::wstring& text, int position, bool lineEndIsOne) {
    if (position < 0) position = INT_MAX;
    int counted = 0;
    int widget = 0;
    std::size_t i = 0;
    while (i < text.size() && counted < position) {
        const bool lineEnd = text[i] == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n';
        counted += lineEnd && !lineEndIsOne ? 2 : 1;
        i += lineEnd ? 2 : 1;
        ++widget;
    }
    return widget;
}

void SetCursorOf(QWidget* widget, const QTextCursor& cursor) {
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        rich->setTextCursor(cursor);
        rich->ensureCursorVisible();
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setTextCursor(cursor);
        plain->ensureCursorVisible();
    }
}

}  // namespace

QTextDocument* DocumentOf(QWidget* widget) {
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) return rich->document();
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) return plain->document();
    return nullptr;
}

MultiLineBoxes::MultiLineBoxes(QWidget& window, const TemplateForm& form)
    : m_window(window), m_form(form) {}

void MultiLineBoxes::Add(int id) {
    m_texts[id];
}

void MultiLineBoxes::SetText(int id, const std::wstring& text) {
    QWidget* widget = Widget(id);
    std::wstring& current = m_texts[id];
    if (current == text) {
        // The same text again (the dialog's data exchange sets the log box with all it holds):
        // the box keeps its text, and its caret and view go to the start as with a new text; a
        // box outside the window still takes its appends when it shows.
        m_caretToStart.insert(id);
        if (IsShown(id)) Flush(id);
        if (m_pendingAppends.count(id) == 0) PutCaretAtStart(id);
        return;
    }
    m_caretToStart.erase(id);
    current = text;
    m_pendingAppends.erase(id);
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        // A display may change many times a frame (a download's "Fetching N" per record): its
        // document takes the text when the display next paints, laid out once a frame.
        m_pendingTexts.insert(id);
        rich->viewport()->update();
    }
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setPlainText(WidgetText(text));
    }
}

void MultiLineBoxes::Append(int id, const std::wstring& text) {
    m_texts[id] += text;
    // A display whose text waits for its paint takes the append with it; the paint is asked for.
    if (m_pendingTexts.count(id) != 0) return;
    m_pendingAppends[id] += text;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(
            &m_window,
            [this] {
                m_flushQueued = false;
                FlushShown();
            },
            Qt::QueuedConnection);
    }
}

void MultiLineBoxes::Select(int id, int start, int end) {
    QWidget* widget = Widget(id);
    QTextDocument* document = DocumentOf(widget);
    if (document == nullptr) return;
    ApplyText(id);
    Flush(id);
    const std::wstring& text = m_texts[id];
    const bool lineEndIsOne = qobject_cast<QTextEdit*>(widget) != nullptr;
    const int last = document->characterCount() - 1;
    QTextCursor cursor(document);
    cursor.setPosition(std::min(WidgetPosition(text, start, lineEndIsOne), last));
    cursor.setPosition(std::min(WidgetPosition(text, end, lineEndIsOne), last),
                       QTextCursor::KeepAnchor);
    SetCursorOf(widget, cursor);
}

void MultiLineBoxes::SetLineHeight(int id, int height) {
    m_lineHeights[id] = height;
    ApplyLineHeight(id);
}

void MultiLineBoxes::ApplyText(int id) {
    if (m_pendingTexts.erase(id) == 0) return;
    auto* rich = qobject_cast<QTextEdit*>(Widget(id));
    if (rich == nullptr) return;
    // Replaced within the document, whose blocks keep the display's line height; a display keeps
    // no undo steps.
    rich->document()->setUndoRedoEnabled(false);
    QTextCursor all(rich->document());
    all.select(QTextCursor::Document);
    all.insertText(WidgetText(m_texts[id]));
    rich->setTextCursor(QTextCursor(rich->document()));
}

void MultiLineBoxes::ApplyTexts() {
    const std::set<int> pending = m_pendingTexts;
    for (int id : pending) ApplyText(id);
}

void MultiLineBoxes::Flush(int id) {
    const auto it = m_pendingAppends.find(id);
    if (it == m_pendingAppends.end()) return;
    const std::wstring text = std::move(it->second);
    m_pendingAppends.erase(it);
    QWidget* widget = Widget(id);
    QTextDocument* document = DocumentOf(widget);
    if (document == nullptr) return;
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(WidgetText(text));
    SetCursorOf(widget, cursor);
    ApplyLineHeight(id);
    if (m_caretToStart.count(id) != 0) PutCaretAtStart(id);
}

void MultiLineBoxes::FlushShown() {
    // A box outside the window (the log box below the compact layout) takes its text when the
    // window grows over it or it is shown.
    std::vector<int> shown;
    for (const auto& [id, text] : m_pendingAppends) {
        if (IsShown(id)) shown.push_back(id);
    }
    for (int id : shown) Flush(id);
}

void MultiLineBoxes::PutCaretAtStart(int id) {
    ApplyText(id);
    m_caretToStart.erase(id);
    QWidget* widget = Widget(id);
    if (QTextDocument* document = DocumentOf(widget)) SetCursorOf(widget, QTextCursor(document));
}

bool MultiLineBoxes::IsShown(int id) const {
    QWidget* widget = Widget(id);
    return widget == nullptr ||
           (!widget->isHidden() && m_window.rect().intersects(widget->geometry()));
}

void MultiLineBoxes::ApplyLineHeight(int id) {
    ApplyText(id);
    auto it = m_lineHeights.find(id);
    QTextDocument* document = DocumentOf(Widget(id));
    if (it == m_lineHeights.end() || document == nullptr) return;
    QTextBlockFormat format;
    format.setLineHeight(it->second, QTextBlockFormat::FixedHeight);
    QTextCursor all(document);
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
}

}  // namespace qthost
