// Checks that every text a window shows can be read whole: each label's, button's and box's text
// fits its control at the control's own font and inside every frame around it, and no two texts
// of the window overlap. Works on any window: it walks the child widgets that would be shown with
// the window.
#pragma once

#include "common/widgets/graphic_button.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyleOptionGroupBox>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace testsupport {

struct TextFitOptions {
    // Pixels a text may pass the height of its room by, or two texts overlap by: a pixel or two
    // of a font's leading is not a cut.
    int slack = 2;
    // Pixels a text may pass the width of its room by: one of the last glyph's side bearing.
    // A second pixel already takes from the glyph itself ("Threshold" reads "Thresholc").
    int widthSlack = 1;
};

namespace textfit {

// A text a control shows and the rectangle (in its parent's coordinates) it is drawn into.
struct ShownText {
    const QWidget* widget;
    QString text;
    QRect room;   // the space the control gives the text
    QRect drawn;  // where the text lands (aligned in the room)
};

inline QString nameOf(const QWidget* w)
{
    QString name = w->objectName().isEmpty() ? QString(w->metaObject()->className()) : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (!p->objectName().isEmpty())
            return p->objectName() + "/" + name;
    return name;
}

// The lines a text takes without wrapping, and their size.
inline QSize plainSize(const QFontMetrics& fm, const QString& text)
{
    int width = 0;
    const QStringList lines = text.split('\n');
    for (const QString& line : lines)
        width = std::max(width, fm.horizontalAdvance(line));
    return {width, static_cast<int>(lines.size()) * fm.height()};
}

inline QRect aligned(const QWidget* w, Qt::Alignment a, QSize size, QRect room)
{
    return QStyle::alignedRect(w->layoutDirection(), a, size, room);
}

inline QString withoutMnemonic(QString text)
{
    text.replace("&&", QChar(0x1));
    text.remove('&');
    text.replace(QChar(0x1), '&');
    return text;
}

inline void labelText(const QLabel* l, std::vector<ShownText>& out)
{
    if (l->text().isEmpty() || l->textFormat() == Qt::RichText || Qt::mightBeRichText(l->text()))
        return;
    const QFontMetrics fm(l->font());
    QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
    const QString text = l->hasSelectedText() ? l->text() : withoutMnemonic(l->text());
    QSize size;
    if (l->wordWrap()) {
        const QRect r = fm.boundingRect(room, Qt::TextWordWrap | l->alignment(), text);
        size = r.size();
        // A word longer than the line breaks inside itself: it does not fit.
        for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
            size.setWidth(std::max(size.width(), fm.horizontalAdvance(word)));
    } else {
        size = plainSize(fm, text);
    }
    out.push_back({l, text, room.translated(l->pos()), aligned(l, l->alignment(), size, room).translated(l->pos())});
}

inline void buttonText(const QAbstractButton* b, std::vector<ShownText>& out)
{
    if (b->text().isEmpty())
        return;
    const QFontMetrics fm(b->font());
    const QString text = withoutMnemonic(b->text());
    const QSize size = plainSize(fm, text);
    QRect room = b->rect();
    Qt::Alignment a = Qt::AlignCenter;
    const QStyle* s = b->style();
    if (qobject_cast<const QRadioButton*>(b) || qobject_cast<const QCheckBox*>(b)) {
        const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
        const int indicator = s->pixelMetric(radio ? QStyle::PM_ExclusiveIndicatorWidth : QStyle::PM_IndicatorWidth);
        const int spacing = s->pixelMetric(radio ? QStyle::PM_RadioButtonLabelSpacing : QStyle::PM_CheckBoxLabelSpacing);
        room.setLeft(indicator + spacing);
        a = Qt::AlignLeft | Qt::AlignVCenter;
    } else {
        const int margin = s->pixelMetric(QStyle::PM_ButtonMargin) / 2;
        room.adjust(margin, 1, -margin, -1);
    }
    out.push_back({b, text, room.translated(b->pos()), aligned(b, a, size, room).translated(b->pos())});
}

inline void groupTitle(const QGroupBox* g, std::vector<ShownText>& out)
{
    if (g->title().isEmpty())
        return;
    QStyleOptionGroupBox opt;
    opt.initFrom(g);
    opt.text = g->title();
    opt.lineWidth = 1;
    opt.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
    opt.textAlignment = g->alignment();
    const QRect label = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
    const QString text = withoutMnemonic(g->title());
    const QSize size = plainSize(QFontMetrics(g->font()), text);
    // The title may run along the frame's top edge, inset from both sides.
    const QRect room = QRect(label.left(), label.top(), g->width() - 2 * label.left(), label.height());
    out.push_back({g, text, room.translated(g->pos()), QRect(label.topLeft(), size).translated(g->pos())});
}

inline void comboTexts(const QComboBox* c, std::vector<ShownText>& out)
{
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const QFontMetrics fm(c->font());
    // Every entry is shown in the box once chosen; only the current one can meet a neighbour.
    for (int i = 0; i < c->count(); ++i) {
        const QSize size = plainSize(fm, c->itemText(i));
        const QRect drawn = aligned(c, Qt::AlignLeft | Qt::AlignVCenter, size, room).translated(c->pos());
        out.push_back({c, c->itemText(i), room.translated(c->pos()), i == c->currentIndex() ? drawn : QRect()});
    }
}

inline void lineEditText(const QLineEdit* e, std::vector<ShownText>& out)
{
    if (e->text().isEmpty() || e->echoMode() != QLineEdit::Normal)
        return;
    const int frame = e->hasFrame() ? e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0;
    const QRect room = e->rect().adjusted(frame + 1, frame, -frame - 1, -frame);
    const QSize size = plainSize(QFontMetrics(e->font()), e->text());
    out.push_back({e, e->text(), room.translated(e->pos()), aligned(e, e->alignment(), size, room).translated(e->pos())});
}

// A text box: every line of its text fits the box's width unbroken, and all lines its height.
inline void textBoxText(const QPlainTextEdit* t, std::vector<ShownText>& out)
{
    if (t->toPlainText().isEmpty() || t->lineWrapMode() == QPlainTextEdit::NoWrap)
        return; // a box that scrolls sideways shows any line whole
    const QFontMetrics fm(t->font());
    const int margin = static_cast<int>(t->document()->documentMargin());
    const QRect viewport = t->viewport()->geometry();
    const QRect room = viewport.adjusted(margin, margin, -margin, -margin);
    const QSize size = plainSize(fm, t->toPlainText());
    // A box with a vertical scroll bar may hold more lines than it shows.
    const bool scrolls = t->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const QSize need(size.width(), scrolls ? fm.height() : size.height());
    out.push_back({t, t->toPlainText(), room.translated(t->pos()), QRect(room.topLeft(), need).translated(t->pos())});
}

inline void ownButtonText(const common::GraphicButton* b, std::vector<ShownText>& out)
{
    if (b->Caption().isEmpty())
        return;
    const QSize size = plainSize(QFontMetrics(b->font()), b->Caption());
    const QRect room = b->rect().adjusted(2, 2, -2, -2);
    out.push_back({b, b->Caption(), room.translated(b->pos()), aligned(b, Qt::AlignCenter, size, room).translated(b->pos())});
}

inline void textsOf(const QWidget* w, std::vector<ShownText>& out)
{
    if (auto* l = qobject_cast<const QLabel*>(w))
        labelText(l, out);
    else if (auto* b = qobject_cast<const QAbstractButton*>(w))
        buttonText(b, out);
    else if (auto* g = qobject_cast<const QGroupBox*>(w))
        groupTitle(g, out);
    else if (auto* c = qobject_cast<const QComboBox*>(w))
        comboTexts(c, out);
    else if (auto* e = qobject_cast<const QLineEdit*>(w))
        lineEditText(e, out);
    else if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        textBoxText(t, out);
    else if (auto* o = qobject_cast<const common::GraphicButton*>(w))
        ownButtonText(o, out);
}

// The children of a combo box or spin box are its own parts.
inline bool partOfAnotherControl(const QWidget* w)
{
    for (const QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (qobject_cast<const QComboBox*>(p) || qobject_cast<const QAbstractSpinBox*>(p) ||
            qobject_cast<const QAbstractScrollArea*>(p))
            return true;
    return false;
}

} // namespace textfit

// What does not fit in window: one line per cut or overlapping text (empty when all is well).
// Widgets hidden within the window are left out; the window itself need not be shown.
inline std::vector<std::string> textFitProblems(const QWidget* window, const TextFitOptions& options = {})
{
    using textfit::ShownText;
    std::vector<ShownText> texts;
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || w->isWindow() || textfit::partOfAnotherControl(w))
            continue;
        textfit::textsOf(w, texts);
    }
    std::vector<std::string> problems;
    const int slack = options.slack;
    auto describe = [](const ShownText& t) {
        return textfit::nameOf(t.widget).toStdString() + " \"" + t.text.toStdString() + "\"";
    };
    // Where a text lands in the window, and what of it the frames around its control leave seen.
    auto inWindow = [window](const ShownText& t, const QRect& r) {
        return r.translated(t.widget->parentWidget()->mapTo(window, QPoint(0, 0)));
    };
    for (const ShownText& t : texts) {
        if (t.drawn.isNull())
            continue;
        const QRect drawn = inWindow(t, t.drawn);
        for (const QWidget* p = t.widget->parentWidget(); p; p = p->isWindow() ? nullptr : p->parentWidget()) {
            const QRect seen(p->mapTo(window, QPoint(0, 0)), p->size());
            const QRect cut = drawn.united(seen);
            if (cut.width() > seen.width() + options.widthSlack || cut.height() > seen.height() + slack) {
                problems.push_back(describe(t) + " is cut by " + textfit::nameOf(p).toStdString());
                break;
            }
        }
    }
    for (const ShownText& t : texts) {
        // A combo box entry not chosen now has only its width to keep.
        const QSize need = t.drawn.isNull()
                               ? QSize(QFontMetrics(t.widget->font()).horizontalAdvance(t.text), 0)
                               : t.drawn.size();
        if (need.width() > t.room.width() + options.widthSlack || need.height() > t.room.height() + slack)
            problems.push_back(describe(t) + " needs " + std::to_string(need.width()) + " x " +
                               std::to_string(need.height()) + " px, has " + std::to_string(t.room.width()) + " x " +
                               std::to_string(t.room.height()));
    }
    // Overlaps among all texts of the window, whatever frame holds them.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = i + 1; j < texts.size(); ++j) {
            const ShownText& a = texts[i];
            const ShownText& b = texts[j];
            if (a.widget == b.widget || a.drawn.isNull() || b.drawn.isNull())
                continue;
            const QRect both = inWindow(a, a.drawn).intersected(inWindow(b, b.drawn));
            if (both.width() > slack && both.height() > slack)
                problems.push_back(describe(a) + " overlaps " + describe(b) + " by " + std::to_string(both.width()) +
                                   " x " + std::to_string(both.height()) + " px");
        }
    }
    return problems;
}

} // namespace testsupport
