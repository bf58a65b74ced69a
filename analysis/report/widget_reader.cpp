/*
 * Reads a window's controls by object name for the report. Each lookup first resolves the name to
 * the window itself or to one of its descendants, then reads text, a number or visibility
 * according to the control's widget class. A name that matches nothing, or a control whose class
 * offers no text or value, raises ReportReadError instead of yielding an empty result.
 */
#include "analysis/report/widget_reader.h"

#include "common/widgets/graphic_button.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

namespace analysis {

QWidget& WidgetReader::control(const std::string& name) const
{
    const QString objectName = QString::fromStdString(name);
    // The window answers to its own name before its descendants are searched, so the window itself
    // can be read by name.
    if (window_.objectName() == objectName)
        return window_;
    auto* found = window_.findChild<QWidget*>(objectName);
    if (!found)
        throw ReportReadError(window_.objectName().toStdString() + " has no control " + name);
    return *found;
}

std::string WidgetReader::Text(const std::string& name)
{
    QWidget& c = control(name);
    QString text;
    // The casts are tried in order and the first match decides what is read; a check box or radio
    // button falls to the QAbstractButton branch and gives its caption.
    if (auto* box = qobject_cast<QLineEdit*>(&c))
        text = box->text();
    else if (auto* list = qobject_cast<QComboBox*>(&c))
        text = list->currentText();
    else if (auto* label = qobject_cast<QLabel*>(&c))
        text = label->text();
    else if (auto* button = qobject_cast<QAbstractButton*>(&c))
        text = button->text();
    else if (auto* frame = qobject_cast<QGroupBox*>(&c))
        text = frame->title();
    else if (auto* picture = qobject_cast<common::GraphicButton*>(&c))
        text = picture->Caption();
    else
        throw ReportReadError(name + " has no text");
    return text.toStdString();
}

int32_t WidgetReader::Value(const std::string& name)
{
    QWidget& c = control(name);
    if (auto* picture = qobject_cast<common::GraphicButton*>(&c))
        return picture->Value();
    if (auto* check = qobject_cast<QCheckBox*>(&c))
        return check->checkState() == Qt::Checked ? 1 : check->checkState() == Qt::PartiallyChecked ? 2 : 0;
    if (auto* button = qobject_cast<QAbstractButton*>(&c))
        return button->isChecked() ? 1 : 0;
    throw ReportReadError(name + " has no value");
}

// isHidden reflects the control's own hidden flag, not its ancestors', so controls of a hidden
// window still read as visible unless they were hidden themselves.
bool WidgetReader::Visible(const std::string& name) { return !control(name).isHidden(); }

} // namespace analysis
