// A suite whose cases share one shown page: each case shows `kPage` afresh and starts with a new
// page automation object attached to it by window.
#pragma once

#include <gtest/gtest.h>

#include <optional>

#include "automation/page_automation.h"
#include "tests/automation/shown_page.h"

namespace tests {

template <const char* kPage>
class AttachedPageTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { page_ = new ShownPage(); }
  static void TearDownTestSuite() {
    delete page_;
    page_ = nullptr;
  }
  void SetUp() override {
    page_->Show(kPage);
    ASSERT_TRUE(automation_.Attach(std::nullopt, page_->handle()));
  }

  static inline ShownPage* page_ = nullptr;
  automation::PageAutomation automation_;
};

}  // namespace tests
