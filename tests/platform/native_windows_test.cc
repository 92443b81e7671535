#include "platform/native_windows.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// A window holding a box with two labels, and a second box after it.
class NativeWindowsTest : public testing::Test {
 protected:
  void SetUp() override {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    outer_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    inner_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    first_ = gtk_label_new("first");
    second_ = gtk_label_new("second");
    last_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(window_), outer_);
    gtk_container_add(GTK_CONTAINER(outer_), inner_);
    gtk_container_add(GTK_CONTAINER(outer_), last_);
    gtk_container_add(GTK_CONTAINER(inner_), first_);
    gtk_container_add(GTK_CONTAINER(inner_), second_);
  }
  void TearDown() override {
    if (window_ != nullptr) gtk_widget_destroy(window_);
  }

  GtkWidget* window_ = nullptr;
  GtkWidget *outer_, *inner_, *first_, *second_, *last_;
};

TEST_F(NativeWindowsTest, HandlesAreStableAndNameTheirWidget) {
  WindowHandle handle = HandleOfWidget(first_);
  EXPECT_GT(static_cast<std::int32_t>(handle), 0);
  EXPECT_EQ(HandleOfWidget(first_), handle);
  EXPECT_EQ(WidgetOfHandle(handle), first_);
  EXPECT_NE(HandleOfWidget(second_), handle);
  EXPECT_EQ(HandleOfWidget(nullptr), 0u);
  EXPECT_EQ(WindowClassName(handle), "GtkLabel");
}

TEST_F(NativeWindowsTest, ChildrenInWidgetOrder) {
  WindowHandle outer = HandleOfWidget(outer_);
  EXPECT_EQ(NextChildWindow(HandleOfWidget(window_), 0), outer);
  EXPECT_EQ(NextChildWindow(outer, 0), HandleOfWidget(inner_));
  EXPECT_EQ(NextChildWindow(outer, HandleOfWidget(inner_)), HandleOfWidget(last_));
  EXPECT_EQ(NextChildWindow(outer, HandleOfWidget(last_)), 0u);
  // A widget that is not a child of the parent has no next sibling there.
  EXPECT_EQ(NextChildWindow(outer, HandleOfWidget(first_)), 0u);
  EXPECT_EQ(NextChildWindow(HandleOfWidget(first_), 0), 0u);
}

TEST_F(NativeWindowsTest, DesktopListsTopLevels) {
  WindowHandle window = HandleOfWidget(window_);
  bool found = false;
  for (WindowHandle child = NextChildWindow(0, 0); child != 0; child = NextChildWindow(0, child)) {
    found = found || child == window;
  }
  EXPECT_TRUE(found);
}

TEST_F(NativeWindowsTest, HandleDiesWithItsWidget) {
  WindowHandle handle = HandleOfWidget(second_);
  gtk_widget_destroy(window_);
  window_ = nullptr;
  EXPECT_EQ(WidgetOfHandle(handle), nullptr);
  EXPECT_EQ(WindowClassName(handle), "");
  EXPECT_EQ(NextChildWindow(handle, 0), 0u);
  EXPECT_EQ(WindowClassName(0x7fffffff), "");
}

}  // namespace
}  // namespace platform
