/*
 * Keeps one remembered left, top, width and height per control, keyed by name and array index, and
 * copies it between the store and the live control. Add captures an entry from the control, the
 * Set calls change the stored values, and the Update calls write them back onto the control. Every
 * per-control call of the collection goes through find, so a control without a key or without an
 * entry is passed over.
 */
#include "common/control_attributes.h"

namespace common {

std::optional<std::string> GetControlKey(const GeometryControl& con)
{
    std::string name = con.controlName();
    if (name.empty()) {
        return std::nullopt;
    }
    // Only an absent index is skipped, so index 0 still gives "#0". An empty name yields no key
    // whatever the index.
    if (const auto index = con.controlIndex()) {
        name += '#';
        name += std::to_string(*index);
    }
    return name;
}

// ---- CControlAttributes ----

CControlAttributes::CControlAttributes() = default;
CControlAttributes::~CControlAttributes() = default;

// Stores the values only; the control itself changes only when an Update call writes them back.
void CControlAttributes::SetAttributes(float leftt, float topp, float widthh, float heightt)
{
    left_ = leftt;
    top_ = topp;
    width_ = widthh;
    height_ = heightt;
}

void CControlAttributes::GetAttributes(float& leftt, float& topp, float& widthh, float& heightt) const
{
    leftt = left_;
    topp = top_;
    widthh = width_;
    heightt = height_;
}

void CControlAttributes::SetSize(float widthh, float heightt)
{
    width_ = widthh;
    height_ = heightt;
}

void CControlAttributes::GetSize(float& widthh, float& heightt) const
{
    widthh = width_;
    heightt = height_;
}

void CControlAttributes::SetLocation(float leftt, float topp)
{
    left_ = leftt;
    top_ = topp;
}

void CControlAttributes::GetLocation(float& leftt, float& topp) const
{
    leftt = left_;
    topp = top_;
}

// The lowercase set methods read from the control into the stored values; the Update methods go
// the other way.
void CControlAttributes::setControlLocation(const GeometryControl& con)
{
    left_ = con.left();
    top_ = con.top();
}

// Const, because the control's setters are const; a const reference is enough to move the control.
void CControlAttributes::UpdateControlLocation(const GeometryControl& con) const
{
    con.setLeft(left_);
    con.setTop(top_);
}

void CControlAttributes::setControlSize(const GeometryControl& con)
{
    width_ = con.width();
    height_ = con.height();
}

void CControlAttributes::UpdateControlSize(const GeometryControl& con) const
{
    con.setWidth(width_);
    con.setHeight(height_);
}

// Both halves only read the control, so their order does not matter here.
void CControlAttributes::setControlAttributes(const GeometryControl& con)
{
    setControlLocation(con);
    setControlSize(con);
}

void CControlAttributes::UpdateControlAttributes(const GeometryControl& con) const
{
    UpdateControlSize(con);
    UpdateControlLocation(con);
}

// ---- CControlAttributesCollection ----

CControlAttributesCollection::CControlAttributesCollection() = default;
CControlAttributesCollection::~CControlAttributesCollection() = default;

// Returns a non-owning pointer to the map's entry. It stays valid across other inserts and lasts
// until Remove erases that key or the collection is destroyed. It is handed out mutable even from
// a const call; the Set methods use it to change the entry.
CControlAttributes* CControlAttributesCollection::find(const GeometryControl& con) const
{
    const auto key = GetControlKey(con);
    if (!key) {
        return nullptr;
    }
    const auto it = items_.find(*key);
    return it == items_.end() ? nullptr : it->second.get();
}

// Erasing a key that is not present does nothing, so removing an unknown control is harmless.
void CControlAttributesCollection::Remove(const GeometryControl& con)
{
    if (const auto key = GetControlKey(con)) {
        items_.erase(*key);
    }
}

// The count check keeps the first captured geometry. A second Add after the control moved does not
// refresh it; Remove first to capture it again.
void CControlAttributesCollection::Add(const GeometryControl& con)
{
    const auto key = GetControlKey(con);
    if (!key || items_.count(*key) != 0) {
        return;
    }
    auto item = std::make_unique<CControlAttributes>();
    item->setControlAttributes(con);
    items_.emplace(*key, std::move(item));
}

void CControlAttributesCollection::SetAttributes(const GeometryControl& con, float leftt, float topp, float widthh,
                                                 float heightt)
{
    // Setting values for a control that was never added does not create an entry.
    if (auto* item = find(con)) {
        item->SetAttributes(leftt, topp, widthh, heightt);
    }
}

void CControlAttributesCollection::GetAttributes(const GeometryControl& con, float& leftt, float& topp,
                                                 float& widthh, float& heightt) const
{
    if (const auto* item = find(con)) {
        item->GetAttributes(leftt, topp, widthh, heightt);
    }
}

// Writes the whole remembered geometry onto con, found under con's own key; a control with no
// entry keeps its current geometry.
void CControlAttributesCollection::UpdateAttributes(const GeometryControl& con) const
{
    if (const auto* item = find(con)) {
        item->UpdateControlAttributes(con);
    }
}

// Writes only width and height back; the control's position is untouched.
void CControlAttributesCollection::UpdateSize(const GeometryControl& con) const
{
    if (const auto* item = find(con)) {
        item->UpdateControlSize(con);
    }
}

// Writes only left and top back; the control's size is untouched.
void CControlAttributesCollection::UpdateLocation(const GeometryControl& con) const
{
    if (const auto* item = find(con)) {
        item->UpdateControlLocation(con);
    }
}

void CControlAttributesCollection::SetSize(const GeometryControl& con, float widthh, float heightt)
{
    if (auto* item = find(con)) {
        item->SetSize(widthh, heightt);
    }
}

void CControlAttributesCollection::GetSize(const GeometryControl& con, float& widthh, float& heightt) const
{
    if (const auto* item = find(con)) {
        item->GetSize(widthh, heightt);
    }
}

void CControlAttributesCollection::SetLocation(const GeometryControl& con, float leftt, float topp)
{
    if (auto* item = find(con)) {
        item->SetLocation(leftt, topp);
    }
}

void CControlAttributesCollection::GetLocation(const GeometryControl& con, float& leftt, float& topp) const
{
    if (const auto* item = find(con)) {
        item->GetLocation(leftt, topp);
    }
}

// The map is ordered, so entries are visited in key order.
void CControlAttributesCollection::DebugOutputAttributes() const
{
    for (const auto& [key, item] : items_) {
        item->DebugOutputAttributes();
    }
}

} // namespace common
