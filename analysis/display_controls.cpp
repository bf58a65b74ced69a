/*
 * Helpers that create one kind of control each, name it, place it and give it the panels' look.
 * The two quiet setters block a list's signals while they change it. KeepAltKeysFromControls
 * attaches a filter, owned by the window, that sees every key press in the application.
 */
#include "analysis/display_controls.h"

#include "common/widgets/graphic_button.h"
#include "common/widgets/numeric_box.h"
#include "panels/fixed/panel_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>

namespace analysis {

namespace {

// Drops the key presses of Alt with a character that reach a control of its window.
class AltKeyGuard : public QObject {
public:
    // The window is the parent, so the filter is deleted with it. Installing it on the application
    // lets it see key presses before any control of the window does.
    explicit AltKeyGuard(QWidget* window) : QObject(window), window_(window) { qApp->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Anything that is not a key press aimed at a widget of this window passes untouched.
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->window() != window_)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl+Alt stands for AltGr on some keyboards, which types characters.
        const Qt::KeyboardModifiers mods = key->modifiers();
        // Returning true drops the press. Example: Alt+F with text "f" is dropped. Ctrl+Alt+E
        // passes. Alt alone has empty text and passes.
        return (mods & Qt::AltModifier) && !(mods & Qt::ControlModifier) && !key->text().isEmpty();
    }

private:
    QWidget* window_;
};

} // namespace

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text, QRect place, Qt::Alignment align)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setGeometry(place);
    // Vertical centring is added to whichever horizontal alignment is asked for.
    l->setAlignment(align | Qt::AlignVCenter);
    return l;
}

common::GraphicButton* addButton(QWidget* parent, const QString& name, const QString& caption, int32_t style, QRect place)
{
    auto* b = named(new common::GraphicButton(parent), name);
    b->setStyle(style);
    // The button is sized through its caption call; only its top-left corner is moved.
    b->setCaption(caption, place.size());
    b->move(place.topLeft());
    return b;
}

common::NumericBox* addBox(QWidget* parent, const QString& name, QRect place)
{
    auto* b = named(new common::NumericBox(parent), name);
    b->setGeometry(place);
    panels::applyBoxLook(b);
    return b;
}

QComboBox* addList(QWidget* parent, const QString& name, QRect place)
{
    auto* c = named(new QComboBox(parent), name);
    c->setGeometry(place);
    QPalette pal = c->palette();
    // Setting both roles gives the list's field and its drop button the box background.
    pal.setColor(QPalette::Base, panels::BoxBackground);
    pal.setColor(QPalette::Button, panels::BoxBackground);
    c->setPalette(pal);
    return c;
}

QCheckBox* addCheck(QWidget* parent, const QString& name, const QString& text, QRect place)
{
    auto* c = named(new QCheckBox(text, parent), name);
    c->setGeometry(place);
    return c;
}

QGroupBox* addFrame(QWidget* parent, const QString& name, const QString& caption, QRect place)
{
    auto* f = named(new QGroupBox(caption, parent), name);
    f->setGeometry(place);
    return f;
}

void setIndexQuietly(QComboBox* list, int index)
{
    // The blocker holds until the function returns, so currentIndexChanged is not emitted for this
    // change.
    const QSignalBlocker quiet(list);
    list->setCurrentIndex(index);
}

void fillQuietly(QComboBox* list, const std::vector<std::string>& items)
{
    const QSignalBlocker quiet(list);
    // Clearing and adding items would emit currentIndexChanged; the blocker suppresses it.
    list->clear();
    for (const std::string& item : items)
        list->addItem(QString::fromStdString(item));
}

// The guard has the window as its parent, so no delete is needed here.
void KeepAltKeysFromControls(QWidget* window) { new AltKeyGuard(window); }

} // namespace analysis
