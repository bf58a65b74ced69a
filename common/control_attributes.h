// Remembered place and size of window controls, so that a resizable window can lay its controls
// out again. Nothing here reports a failure: a control that was never added, or has no name, is
// simply left alone, and a read leaves the caller's variables as they were.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "common/object_registry.h"

namespace common {

// What the geometry memory needs of a control. The ui wraps a widget in one of these.
class GeometryControl {
public:
    virtual ~GeometryControl() = default;
    // "" for an object that is not a usable control.
    virtual std::string controlName() const = 0;
    // Index in its control array; none for a control outside an array.
    virtual std::optional<int32_t> controlIndex() const = 0;
    virtual float left() const = 0;
    virtual float top() const = 0;
    virtual float width() const = 0;
    virtual float height() const = 0;
    // A value the control cannot take (not finite) is skipped.
    virtual void setLeft(float v) const = 0;
    virtual void setTop(float v) const = 0;
    virtual void setWidth(float v) const = 0;
    virtual void setHeight(float v) const = 0;
};

// The key of a control: its name, joined with "#" and the index for a member of a control array,
// so that "lbl1" and item 1 of "lbl" stay apart. None for an unnamed object.
std::optional<std::string> GetControlKey(const GeometryControl& con);

class CControlAttributes {
public:
    CControlAttributes();
    ~CControlAttributes();
    CControlAttributes(const CControlAttributes&) = delete;
    CControlAttributes& operator=(const CControlAttributes&) = delete;

    float Left() const { return left_; }
    void setLeft(float v) { left_ = v; }
    float Top() const { return top_; }
    void setTop(float v) { top_ = v; }
    float Height() const { return height_; }
    void setHeight(float v) { height_ = v; }
    float Width() const { return width_; }
    void setWidth(float v) { width_ = v; }

    void SetAttributes(float leftt, float topp, float widthh, float heightt);
    void GetAttributes(float& leftt, float& topp, float& widthh, float& heightt) const;
    void SetSize(float widthh, float heightt);
    void GetSize(float& widthh, float& heightt) const;
    void SetLocation(float leftt, float topp);
    void GetLocation(float& leftt, float& topp) const;

    void setControlLocation(const GeometryControl& con);
    void UpdateControlLocation(const GeometryControl& con) const;
    void setControlSize(const GeometryControl& con);
    void UpdateControlSize(const GeometryControl& con) const;
    void setControlAttributes(const GeometryControl& con);
    // Size before position.
    void UpdateControlAttributes(const GeometryControl& con) const;
    void DebugOutputAttributes() const {}

private:
    float left_ = 0;
    float top_ = 0;
    float width_ = 0;
    float height_ = 0;
    LiveObject registration_{"CControlAttributes"};
};

class CControlAttributesCollection {
public:
    CControlAttributesCollection();
    ~CControlAttributesCollection();
    CControlAttributesCollection(const CControlAttributesCollection&) = delete;
    CControlAttributesCollection& operator=(const CControlAttributesCollection&) = delete;

    void Remove(const GeometryControl& con);
    // Captures con's geometry; a control already present keeps its first entry.
    void Add(const GeometryControl& con);
    void SetAttributes(const GeometryControl& con, float leftt, float topp, float widthh, float heightt);
    void GetAttributes(const GeometryControl& con, float& leftt, float& topp, float& widthh, float& heightt) const;
    void UpdateAttributes(const GeometryControl& con) const;
    void UpdateSize(const GeometryControl& con) const;
    void UpdateLocation(const GeometryControl& con) const;
    void SetSize(const GeometryControl& con, float widthh, float heightt);
    void GetSize(const GeometryControl& con, float& widthh, float& heightt) const;
    void SetLocation(const GeometryControl& con, float leftt, float topp);
    void GetLocation(const GeometryControl& con, float& leftt, float& topp) const;
    void DebugOutputAttributes() const;

    size_t size() const { return items_.size(); }

private:
    CControlAttributes* find(const GeometryControl& con) const;

    std::map<std::string, std::unique_ptr<CControlAttributes>> items_;
    LiveObject registration_{"CControlAttributesCollection"};
};

} // namespace common
