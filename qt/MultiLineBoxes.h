// The window's multi-line boxes (the rich edit display and the multi-line edit boxes) as the
// dialog sees them: each keeps the text the program set, with its CR LF line ends and character
// positions as the program counts them, whatever the widget holds. Appends reach a widget in
// bursts, once before the window next handles events, and a box outside the window takes them
// when it shows; a display takes a new text when it next paints.
#pragma once

#include <QTextDocument>
#include <QWidget>
#include <map>
#include <set>
#include <string>

#include "TemplateForm.h"

namespace qthost {

class MultiLineBoxes {
  public:
    // The boxes are the widgets of `form`, laid out on `window`.
    MultiLineBoxes(QWidget& window, const TemplateForm& form);

    // The box with this id keeps its text here from now on.
    void Add(int id);
    bool Has(int id) const { return m_texts.count(id) != 0; }
    // The text the program set and appended (Has(id)).
    const std::wstring& Text(int id) const { return m_texts.at(id); }

    void SetText(int id, const std::wstring& text);
    // For a box with a text document.
    void Append(int id, const std::wstring& text);
    // Selects from `start` to `end` in the program's character positions; -1 is the end.
    void Select(int id, int start, int end);
    // A display given a character format: each line `height` pixels high.
    void SetLineHeight(int id, int height);

    // Puts a display's text, held until its paint, into its widget; or that of every display.
    void ApplyText(int id);
    void ApplyTexts();
    // Puts the text appended to one box into its widget; or that of every box the window
    // shows.
    void Flush(int id);
    void FlushShown();

  private:
    QWidget* Widget(int id) const { return m_form.Widget(id); }
    // Whether a box lies within the window as it shows now.
    bool IsShown(int id) const;
    void PutCaretAtStart(int id);
    void ApplyLineHeight(int id);

    QWidget& m_window;
    const TemplateForm& m_form;
    // Text of the boxes as the program set it: line ends and positions are the program's
    // (CR LF), whatever the widget keeps.
    std::map<int, std::wstring> m_texts;
    // Text appended to boxes and not yet in their widgets. Appends come in bursts (a log
    // download adds chunk after chunk between two pump points); the widget takes each burst
    // whole before the window next handles events, so it lays out and scrolls once, not once per
    // append, and a box outside the window not until the window shows it.
    std::map<int, std::wstring> m_pendingAppends;
    bool m_flushQueued = false;
    // Displays whose widget does not hold their text yet: it goes in when they paint.
    std::set<int> m_pendingTexts;
    // Boxes set again to the text they hold while appends were pending: once the appends are
    // in, the caret goes to the start, where a new text leaves it.
    std::set<int> m_caretToStart;
    // Line pitch of a display given a character format: two lines fill its height, whatever
    // leading the font has on this desktop.
    std::map<int, int> m_lineHeights;
};

// The text document of a rich or plain multi-line widget; null for any other widget.
QTextDocument* DocumentOf(QWidget* widget);

}  // namespace qthost
