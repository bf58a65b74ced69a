/*
 * Tests CControlAttributesCollection, which stores a control's left, top, width and height under a
 * key built from its object name. UpdateAttributes writes the stored values back to the widget.
 * The GeometryMemory fixture gives a label named lblTrace at 120,300, sized 600x255, inside a
 * window. Tests add that label, read and change the stored values, and check which calls leave
 * widgets or entries alone. The last test counts registry entries to check that the collection and
 * each stored item are listed only while they exist.
 */
#include "common/control_attributes.h"
#include "common/object_registry.h"
#include "common/widgets/form_placement.h"

#include <QLabel>
#include <gtest/gtest.h>

using common::CControlAttributesCollection;
using common::WidgetControl;

namespace {

// Counts registry entries with this name; callers compare the result with a count taken
// beforehand.
size_t registered(const std::string& name)
{
    size_t n = 0;
    for (const auto& [id, entry] : common::objectRegistry().ObjectList) {
        n += entry == name ? 1 : 0;
    }
    return n;
}

class GeometryMemory : public testing::Test {
protected:
    GeometryMemory()
    {
        // The name matters because a widget without one is never added.
        label.setObjectName("lblTrace");
        label.setGeometry(120, 300, 600, 255);
    }
    QWidget window;
    QLabel label{&window};
    CControlAttributesCollection attrs;
};

} // namespace

TEST_F(GeometryMemory, AddCapturesTheGeometryAndUpdateRestoresIt)
{
    attrs.Add(WidgetControl(&label));
    float l = 0, t = 0, w = 0, h = 0;
    attrs.GetAttributes(WidgetControl(&label), l, t, w, h);
    EXPECT_EQ(l, 120);
    EXPECT_EQ(t, 300);
    EXPECT_EQ(w, 600);
    EXPECT_EQ(h, 255);

    label.setGeometry(0, 0, 10, 10);
    // SetLocation changes only the stored left and top. Width and height keep the values captured
    // by Add, so the restore gives 40,50,600,255 even though the label was shrunk to 10x10.
    attrs.SetLocation(WidgetControl(&label), 40, 50);
    attrs.UpdateAttributes(WidgetControl(&label));
    EXPECT_EQ(label.geometry(), QRect(40, 50, 600, 255));

    // A second Add keeps the first entry.
    label.setGeometry(1, 2, 3, 4);
    attrs.Add(WidgetControl(&label));
    attrs.GetLocation(WidgetControl(&label), l, t);
    EXPECT_EQ(l, 40);
    EXPECT_EQ(t, 50);
    EXPECT_EQ(attrs.size(), 1u);
}

TEST_F(GeometryMemory, UnknownControlsAreLeftAlone)
{
    QLabel stranger(&window);
    stranger.setObjectName("lblOther");
    stranger.setGeometry(5, 6, 7, 8);
    // Sentinel values show that lookups of a control never added leave the out parameters
    // untouched.
    float l = -1, t = -2, w = -3, h = -4;
    attrs.GetAttributes(WidgetControl(&stranger), l, t, w, h);
    attrs.GetLocation(WidgetControl(&stranger), l, t);
    EXPECT_EQ(l, -1);
    EXPECT_EQ(t, -2);
    EXPECT_EQ(w, -3);
    EXPECT_EQ(h, -4);
    // Neither UpdateAttributes nor Remove may touch a control that is not stored, so its geometry
    // stays 5,6,7,8.
    attrs.UpdateAttributes(WidgetControl(&stranger));
    attrs.Remove(WidgetControl(&stranger));
    EXPECT_EQ(stranger.geometry(), QRect(5, 6, 7, 8));

    // A widget without a name is no control: it is never added.
    QLabel unnamed(&window);
    attrs.Add(WidgetControl(&unnamed));
    EXPECT_EQ(attrs.size(), 0u);
}

TEST_F(GeometryMemory, ArrayItemsAndLookalikeNamesGetTheirOwnEntries)
{
    QLabel item0(&window), item1(&window), plain1(&window);
    item0.setObjectName("lbl(0)");
    item1.setObjectName("lbl(1)");
    plain1.setObjectName("lbl1");
    item0.setGeometry(0, 0, 10, 10);
    item1.setGeometry(0, 20, 10, 10);
    plain1.setGeometry(0, 40, 10, 10);
    attrs.Add(WidgetControl(&item0));
    attrs.Add(WidgetControl(&item1));
    attrs.Add(WidgetControl(&plain1));
    EXPECT_EQ(attrs.size(), 3u);
    float l = 0, t = 0;
    attrs.GetLocation(WidgetControl(&plain1), l, t);
    EXPECT_EQ(t, 40);
    attrs.GetLocation(WidgetControl(&item1), l, t);
    EXPECT_EQ(t, 20);
    // A name with an index in brackets becomes name#index, so lbl(1) keys as lbl#1 and never
    // collides with a plain lbl1.
    EXPECT_EQ(common::GetControlKey(WidgetControl(&item1)), "lbl#1");
    EXPECT_EQ(common::GetControlKey(WidgetControl(&plain1)), "lbl1");

    attrs.Remove(WidgetControl(&item0));
    EXPECT_EQ(attrs.size(), 2u);
}

TEST_F(GeometryMemory, NonFiniteValuesAreSkippedOneByOne)
{
    attrs.Add(WidgetControl(&label));
    // Each value is checked on its own: NaN left and infinite width are skipped, keeping 120 and
    // 600, while top 10 and height 20 apply.
    attrs.SetAttributes(WidgetControl(&label), std::nanf(""), 10, INFINITY, 20);
    attrs.UpdateAttributes(WidgetControl(&label));
    EXPECT_EQ(label.geometry(), QRect(120, 10, 600, 20));
}

TEST(GeometryMemoryRegistry, BothClassesRegisterWhileTheyLive)
{
    const size_t collections = registered("CControlAttributesCollection");
    const size_t items = registered("CControlAttributes");
    {
        QWidget w;
        w.setObjectName("pbxCoef(0)");
        CControlAttributesCollection attrs;
        // One Add creates one stored item; the item registers on its own and is gone once the
        // collection is destroyed.
        attrs.Add(WidgetControl(&w));
        EXPECT_EQ(registered("CControlAttributesCollection"), collections + 1);
        EXPECT_EQ(registered("CControlAttributes"), items + 1);
    }
    EXPECT_EQ(registered("CControlAttributesCollection"), collections);
    EXPECT_EQ(registered("CControlAttributes"), items);
}
