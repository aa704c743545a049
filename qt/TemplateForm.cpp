/*
 * Turns a dialog template into child widgets of a given window and keeps a list pairing each
 * template entry with its widget. The constructor does the whole job in one pass: it fixes font,
 * title and size, has Create make the widget for each entry, then applies position, name,
 * visibility and focus order itself. Widget later searches that list by id. The window owns the
 * widgets as their Qt parent, and the list also points into the template, so both have to outlive
 * any use of the form.
 */
#include "TemplateForm.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTextEdit>

#include "Artwork.h"
#include "LinkChoiceBox.h"
#include "UpDownControl.h"

namespace qthost {

namespace {

using resources::ControlKind;
namespace style = resources::style;

// With several bits in `flag`, one of them set is enough for true.
bool Has(const resources::ControlTemplate& control, std::uint32_t flag) {
    return (control.styles & flag) != 0;
}

QString Caption(const resources::ControlTemplate& control) {
    return QString::fromStdWString(std::wstring(control.caption));
}

// A thin black line around a box, as the border style draws it.
void ThinBorder(QFrame* frame) {
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
}

QWidget* CreateEdit(const resources::ControlTemplate& control, QWidget& window) {
    if (!Has(control, style::kMultiLine)) {
        auto* edit = new QLineEdit(&window);
        // CreateEdit gives only this one-line form the window colour; a read-only multi-line box
        // keeps the normal base colour.
        edit->setReadOnly(Has(control, style::kReadOnly));
        if (edit->isReadOnly()) {
            // A read-only box shows the window colour, as on the desktop the template is from.
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, palette.color(QPalette::Window));
            edit->setPalette(palette);
        }
        return edit;
    }
    auto* edit = new QPlainTextEdit(&window);
    edit->setReadOnly(Has(control, style::kReadOnly));
    // The log box has kAutoHScroll, so its long lines stay whole and run past the right edge
    // instead of wrapping.
    edit->setLineWrapMode(Has(control, style::kAutoHScroll) ? QPlainTextEdit::NoWrap
                                                            : QPlainTextEdit::WidgetWidth);
    edit->setVerticalScrollBarPolicy(Has(control, style::kVScroll) ? Qt::ScrollBarAlwaysOn
                                                                   : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Otherwise edits to the document would pile up on an undo stack.
    edit->setUndoRedoEnabled(false);
    if (Has(control, style::kBorder)) ThinBorder(edit);
    return edit;
}

QWidget* CreateRichEdit(const resources::ControlTemplate& control, QWidget& window) {
    auto* edit = new QTextEdit(&window);
    // setReadOnly replaces the text interaction flags with its own, so it has to run before they
    // are set below.
    edit->setReadOnly(Has(control, style::kReadOnly));
    edit->setAcceptRichText(false);
    edit->setUndoRedoEnabled(false);
    // The caret shows where the program puts it, also in a read-only box.
    edit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit->document()->setDocumentMargin(1);
    if (Has(control, style::kBorder)) ThinBorder(edit);
    return edit;
}

// `rect` serves only to find the wrapping width; the constructor places the button.
QWidget* CreateButton(const resources::ControlTemplate& control, QWidget& window, const QFont& font,
                      QRect rect) {
    auto* button = new QPushButton(&window);
    QString caption = Caption(control);
    if (Has(control, style::kMultiLine)) {
        caption = WrapCaption(caption, QFontMetrics(font), rect.width() - 6);
    }
    button->setText(caption);
    button->setDefault(Has(control, style::kDefault));
    // A push-like check box becomes a button that stays down while checked, such as Monitor.
    if (control.kind == ControlKind::kCheckBox && Has(control, style::kPushLike)) {
        button->setCheckable(true);
    }
    return button;
}

}  // namespace

// Fills each line greedily and breaks before the word that would overflow. At 6 pixels a character
// and a width of 72, "Save all settings to flash" gives "Save all" (48), "settings to" (66) and
// "flash". A word wider than `width` gets a line of its own, uncut; runs of spaces collapse, and
// an empty caption stays empty.
QString WrapCaption(const QString& caption, const QFontMetrics& metrics, int width) {
    QStringList lines;
    QString line;
    for (const QString& word : caption.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width) {
            lines.append(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.isEmpty()) lines.append(line);
    return lines.join(QLatin1Char('\n'));
}

// The units are computed from m_font, so m_font must stay declared before m_units in the class.
TemplateForm::TemplateForm(QWidget& window, const resources::DialogTemplate& dialog)
    : m_dialog(dialog), m_font(DialogFont(dialog)), m_units(DialogBaseUnits(m_font)) {
    window.setFont(m_font);
    window.setWindowTitle(QString::fromStdWString(std::wstring(dialog.caption)));
    window.setFixedSize(ClientSize());
    QWidget* previousTabStop = nullptr;
    for (const resources::ControlTemplate& control : dialog.controls) {
        QWidget* widget = Create(control, window);
        QRect rect = DluToPixels(control.rect, m_units);
        // Create has already used the full template height to size the drop-down list; here the
        // box shrinks to one line.
        if (control.kind == ControlKind::kComboBox) rect.setHeight(widget->sizeHint().height());
        widget->setGeometry(rect);
        // Entries without an id all share kIdStatic, so a name made from it would not be unique.
        if (control.id != resources::kIdStatic) {
            widget->setObjectName(QStringLiteral("control_%1").arg(control.id));
        }
        // Showing a window also shows its children, except those hidden explicitly.
        if (Has(control, style::kHidden)) widget->hide();
        if (Has(control, style::kTabStop)) {
            widget->setFocusPolicy(Qt::StrongFocus);
            // Chaining each tab stop to the one before makes Tab follow template order, skipping
            // the controls between.
            if (previousTabStop != nullptr) QWidget::setTabOrder(previousTabStop, widget);
            previousTabStop = widget;
        } else if (control.kind != ControlKind::kLabel) {
            widget->setFocusPolicy(Qt::NoFocus);
        }
        // `control` is a reference, so this stores the address of the template's own entry, not of
        // a loop copy.
        m_controls.push_back({&control, widget});
    }
}

QSize TemplateForm::ClientSize() const {
    return {DluToPixelsX(m_dialog.cx, m_units), DluToPixelsY(m_dialog.cy, m_units)};
}

QWidget* TemplateForm::Widget(int id) const {
    // Many entries carry this id, so a search would return an arbitrary first one.
    if (id == resources::kIdStatic) return nullptr;
    for (const FormControl& entry : m_controls) {
        if (entry.control->id == id) return entry.widget;
    }
    return nullptr;
}

QWidget* TemplateForm::Create(const resources::ControlTemplate& control, QWidget& window) {
    switch (control.kind) {
        case ControlKind::kPushButton:
        case ControlKind::kCheckBox:
            return CreateButton(control, window, m_font, DluToPixels(control.rect, m_units));
        case ControlKind::kEdit:
            return CreateEdit(control, window);
        case ControlKind::kRichEdit:
            return CreateRichEdit(control, window);
        case ControlKind::kComboBox: {
            auto* combo = new LinkChoiceBox(&window);
            // The template's height includes the dropped-down list; the box itself is one line.
            const QRect rect = DluToPixels(control.rect, m_units);
            const int boxHeight = combo->sizeHint().height();
            // For a 94-pixel rectangle and a 22-pixel box, (94 - 22) / 22 + 1 gives 4 rows. The
            // lower bound of 1 covers a rectangle shorter than the box.
            combo->setMaxVisibleItems(std::max(1, (rect.height() - boxHeight) / boxHeight + 1));
            return combo;
        }
        case ControlKind::kUpDown:
            return new UpDownControl(&window);
        case ControlKind::kGroupBox:
            return new QGroupBox(Caption(control), &window);
        case ControlKind::kIcon: {
            auto* label = new QLabel(&window);
            label->setPixmap(AppIcon().pixmap(32, 32));
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            return label;
        }
        case ControlKind::kLabel:
            break;
    }
    auto* label = new QLabel(Caption(control), &window);
    label->setAlignment((Has(control, style::kRightAlign) ? Qt::AlignRight : Qt::AlignLeft) |
                        Qt::AlignTop);
    // Without this QLabel would guess the format and could read a caption as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace qthost
