/*
 * Places windows and lets the geometry memory read and set widget positions. CenterForm measures
 * the form's outer frame and its owner's, takes the available area of the owner's screen (else the
 * form's, else the primary one), and lets CenterFormPosition pick the top-left corner.
 * WidgetControl reads a control name and array index out of the widget's objectName and converts
 * between the memory's floats and whole pixels, skipping values a widget cannot take. A missing or
 * destroyed widget reads as an empty name, no index and zero geometry, and ignores every setter.
 */
#include "common/widgets/form_placement.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <cmath>

#include "common/center_form.h"
#include "common/message_box.h"

namespace common {

namespace {

FormRect toFormRect(const QRect& r)
{
    return {r.left(), r.top(), r.width(), r.height()};
}

QRect windowRect(const QWidget* w)
{
    // A top-level window is measured with its frame, a child widget by its own area mapped to
    // screen coordinates, so the form's and owner's rectangles share one coordinate space.
    return w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Name and index of a control name "name(index)".
struct ControlName {
    QString name;
    std::optional<int32_t> index;
};

ControlName splitControlName(const QString& objectName)
{
    // Matches only a trailing parenthesised integer: "pbxCoef(0)" gives "pbxCoef" and 0, while
    // "a(b)" or "x(1" keep the whole text as the name with no index.
    static const QRegularExpression arrayName(QStringLiteral("^(.+)\\((-?\\d+)\\)$"));
    const auto m = arrayName.match(objectName);
    if (m.hasMatch()) {
        bool ok = false;
        const int index = m.captured(2).toInt(&ok);
        // toInt fails on an index too large for an int, so "x(99999999999)" is kept whole as a
        // name.
        if (ok) {
            return {m.captured(1), index};
        }
    }
    return {objectName, std::nullopt};
}

// Pixel value for a stored float; a value the widget cannot take is skipped.
std::optional<int> toPixels(float v)
{
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    // Rounds to nearest with ties to even in the default rounding mode: 2.5 becomes 2 and 3.5
    // becomes 4. NaN, infinities and values beyond QWIDGETSIZE_MAX either way leave the widget as
    // it is.
    const double r = std::nearbyint(static_cast<double>(v));
    if (r < -QWIDGETSIZE_MAX || r > QWIDGETSIZE_MAX) {
        return std::nullopt;
    }
    return static_cast<int>(r);
}

} // namespace

void CenterForm(QWidget* form, QWidget* owner)
{
    if (form == nullptr) {
        MsgBox("Invalid Form Object in CenterForm", vbCritical);
        return;
    }
    // With no screen at all the message for a missing form is shown and nothing moves.
    QScreen* screen = owner != nullptr ? owner->screen() : form->screen();
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    if (screen == nullptr) {
        MsgBox("Invalid Form Object in CenterForm", vbCritical);
        return;
    }
    const QRect frame = windowRect(form);
    std::optional<FormRect> around;
    if (owner != nullptr) {
        around = toFormRect(windowRect(owner));
    }
    const FormPosition pos =
        CenterFormPosition(frame.width(), frame.height(), around, toFormRect(screen->availableGeometry()));
    form->move(pos.left, pos.top);
}

WidgetControl::WidgetControl(QWidget* widget) : widget_(widget) {}

std::string WidgetControl::controlName() const
{
    return widget_ ? splitControlName(widget_->objectName()).name.toStdString() : std::string();
}

std::optional<int32_t> WidgetControl::controlIndex() const
{
    return widget_ ? splitControlName(widget_->objectName()).index : std::nullopt;
}

float WidgetControl::left() const
{
    return widget_ ? static_cast<float>(widget_->x()) : 0.0f;
}

float WidgetControl::top() const
{
    return widget_ ? static_cast<float>(widget_->y()) : 0.0f;
}

float WidgetControl::width() const
{
    return widget_ ? static_cast<float>(widget_->width()) : 0.0f;
}

float WidgetControl::height() const
{
    return widget_ ? static_cast<float>(widget_->height()) : 0.0f;
}

void WidgetControl::setLeft(float v) const
{
    const auto px = toPixels(v);
    if (widget_ && px) {
        widget_->move(*px, widget_->y());
    }
}

void WidgetControl::setTop(float v) const
{
    const auto px = toPixels(v);
    if (widget_ && px) {
        widget_->move(widget_->x(), *px);
    }
}

void WidgetControl::setWidth(float v) const
{
    const auto px = toPixels(v);
    if (widget_ && px) {
        widget_->resize(*px, widget_->height());
    }
}

void WidgetControl::setHeight(float v) const
{
    const auto px = toPixels(v);
    if (widget_ && px) {
        widget_->resize(widget_->width(), *px);
    }
}

} // namespace common
