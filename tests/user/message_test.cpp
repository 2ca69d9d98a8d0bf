// The message loop: retrieval order, filters, waking, quitting, painting and
// scheduled clock events.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/clock.h"
#include "platform/scheduler.h"
#include "platform/testing.h"
#include "recorder.h"

namespace {

using usertest::MakeWindow;

class Messages : public ::testing::Test {
 protected:
  // Each test gets a fresh 100 x 100 window on the virtual clock. Its creation messages are
  // drained and the log is cleared, so only the test's own messages are recorded.
  void SetUp() override {
    platform::ClockUseVirtual(1000000);
    usertest::Clear();
    usertest::SetOverride(nullptr);
    window = MakeWindow(0, 0, 100, 100);
    usertest::DrainQueue();  // creation's own paint and activation
    usertest::Clear();
  }
  HWND window = nullptr;
};

// Which sources have something waiting, and what GetMessageA returns, in order.
struct OrderCase {
  const char* name;
  bool posted, input, paint, timer;
  std::vector<UINT> expected;
};

std::ostream& operator<<(std::ostream& out, const OrderCase& c) { return out << c.name; }

class RetrievalOrder : public Messages, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(RetrievalOrder, PostedThenInputThenPaintThenTimer) {
  const OrderCase& c = GetParam();
  // The timer is set for 50 and the clock is moved forward by 50, so the timer is due before the
  // first retrieval.
  if (c.timer) {
    SetTimer(window, 1, 50, nullptr);
    platform::ClockAdvanceTo(platform::ClockNow() + 50);
  }
  if (c.paint) InvalidateRect(window, nullptr, FALSE);
  // The sources are filled in the reverse of the expected order. Retrieval then has to follow
  // priority, not the order messages arrived in.
  if (c.input) platform::InjectKey('A', true);
  if (c.posted) PostMessageA(window, WM_USER, 0, 0);

  std::vector<UINT> got;
  MSG msg;
  for (size_t i = 0; i < c.expected.size(); ++i) {
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    got.push_back(msg.message);
    // The timer is killed once its message comes out, so it cannot fire again before the final
    // empty-queue check.
    if (msg.message == WM_TIMER) KillTimer(window, 1);
    DispatchMessageA(&msg);  // the default paint validates
  }
  EXPECT_EQ(got, c.expected);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RetrievalOrder,
    ::testing::Values(OrderCase{"All", true, true, true, true, {WM_USER, WM_KEYDOWN, WM_PAINT, WM_TIMER}},
                      OrderCase{"InputPaintTimer", false, true, true, true, {WM_KEYDOWN, WM_PAINT, WM_TIMER}},
                      OrderCase{"PostedTimer", true, false, false, true, {WM_USER, WM_TIMER}},
                      OrderCase{"PaintTimer", false, false, true, true, {WM_PAINT, WM_TIMER}},
                      OrderCase{"PostedPaint", true, false, true, false, {WM_USER, WM_PAINT}}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(Messages, PostedMessagesKeepTheirOrder) {
  // Five messages are posted with wParam 0 to 4 and must come out in posting order.
  for (UINT i = 0; i < 5; ++i) PostMessageA(window, WM_USER + i, i, 0);
  MSG msg;
  for (UINT i = 0; i < 5; ++i) {
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, WM_USER + i);
    EXPECT_EQ(msg.wParam, i);
  }
}

TEST_F(Messages, QuitEndsTheLoopAfterPostedMessages) {
  // The quit is posted first but only returned after WM_USER. GetMessageA then returns false and
  // carries the exit code 7 in wParam.
  PostQuitMessage(7);
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg;
  EXPECT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 7u);
}

struct FilterCase {
  const char* name;
  int filter;  // 0 none, 1 the parent, 2 the other window, 3 thread messages only
  UINT low, high;
  UINT remove;
  std::vector<UINT> expected;  // what successive PeekMessageA calls return
};

std::ostream& operator<<(std::ostream& out, const FilterCase& c) { return out << c.name; }

class PeekFilters : public Messages, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(PeekFilters, ChooseByWindowAndRange) {
  const FilterCase& c = GetParam();
  HWND child = MakeWindow(0, 0, 10, 10, window);
  HWND other = MakeWindow(200, 0, 10, 10);
  usertest::DrainQueue();
  PostMessageA(child, WM_USER + 1, 0, 0);
  PostMessageA(other, WM_USER + 2, 0, 0);
  PostMessageA(window, WM_TIMER, 9, 0);
  PostMessageA(nullptr, WM_USER + 3, 0, 0);
  // A filter handle of -1 selects only thread messages, the ones posted with a null window.
  HWND filters[] = {nullptr, window, other, reinterpret_cast<HWND>(static_cast<intptr_t>(-1))};
  std::vector<UINT> got;
  MSG msg;
  // The cap of 8 stops the loop if the filter keeps returning messages.
  while (got.size() < 8 && PeekMessageA(&msg, filters[c.filter], c.low, c.high, c.remove)) {
    got.push_back(msg.message);
    if ((c.remove & PM_REMOVE) == 0) break;  // the same message again
  }
  EXPECT_EQ(got, c.expected);
}

// Filtering by the parent also returns its child's message. A message range is inclusive at both
// ends. PM_NOYIELD does not stop PM_REMOVE from removing the single WM_TIMER, so a second look
// finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, PeekFilters,
    ::testing::Values(
        FilterCase{"AllRemoved", 0, 0, 0, PM_REMOVE, {WM_USER + 1, WM_USER + 2, WM_TIMER, WM_USER + 3}},
        FilterCase{"ParentTakesChildren", 1, 0, 0, PM_REMOVE, {WM_USER + 1, WM_TIMER}},
        FilterCase{"OtherWindow", 2, 0, 0, PM_REMOVE, {WM_USER + 2}},
        FilterCase{"ThreadOnly", 3, 0, 0, PM_REMOVE, {WM_USER + 3}},
        FilterCase{"TimerRangeTwiceRemovesOne", 1, WM_TIMER, WM_TIMER, PM_REMOVE | PM_NOYIELD, {WM_TIMER}},
        FilterCase{"RangeUser", 0, WM_USER + 2, WM_USER + 3, PM_REMOVE, {WM_USER + 2, WM_USER + 3}},
        FilterCase{"NoRemoveLeavesIt", 0, 0, 0, PM_NOREMOVE, {WM_USER + 1}}),
    [](const auto& test) { return std::string(test.param.name); });

// PM_NOREMOVE shows the message without taking it, so the next PM_REMOVE returns the same WM_USER.
TEST_F(Messages, NoRemoveLeavesTheMessageQueued) {
  PostMessageA(window, WM_USER, 0, 0);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_USER);
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST(MessagesRealClock, PostFromAnotherThreadWakesABlockedLoop) {
  // This test uses the real clock, because the wait it measures is real thread time.
  platform::ClockUseReal();
  HWND window = MakeWindow(0, 0, 10, 10);
  usertest::DrainQueue();
  auto start = std::chrono::steady_clock::now();
  std::thread poster([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    PostMessageA(window, WM_USER + 5, 1, 2);
  });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  poster.join();
  auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(msg.message, WM_USER + 5);
  EXPECT_EQ(msg.hwnd, window);
  // The 40 ms lower bound leaves slack under the poster's 50 ms sleep. The 5 s upper bound catches
  // a loop that never woke.
  EXPECT_GE(waited, std::chrono::milliseconds(40));
  EXPECT_LT(waited, std::chrono::seconds(5));
}

TEST(MessagesRealClock, ScheduledEventWakesABlockedLoopOnTime) {
  platform::ClockUseReal();
  HWND window = MakeWindow(0, 0, 10, 10);
  usertest::DrainQueue();
  uint64_t start = platform::ClockNow();
  // The event is due 60 after now. GetMessageA blocks until the event runs and posts its message.
  platform::ScheduleEvent(start + 60, [window] { PostMessageA(window, WM_USER + 6, 0, 0); });
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 6);
  EXPECT_GE(platform::ClockNow(), start + 60);
}

TEST_F(Messages, VirtualClockJumpsToAScheduledEvent) {
  uint64_t start = platform::ClockNow();
  uint64_t ranAt = 0;
  // With the virtual clock and nothing queued, GetMessageA moves the clock straight to the due
  // event, so the event runs at exactly start + 90000.
  platform::ScheduleEvent(start + 90000, [&] {
    ranAt = platform::ClockNow();
    PostMessageA(window, WM_USER + 7, 0, 0);
  });
  uint64_t cancelled = platform::ScheduleEvent(start + 50, [&] { ADD_FAILURE() << "cancelled event ran"; });
  EXPECT_TRUE(platform::CancelEvent(cancelled));
  MSG msg;
  ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 7);
  EXPECT_EQ(ranAt, start + 90000);
  // Once an event is cancelled it cannot be cancelled again, so the second call returns false.
  EXPECT_FALSE(platform::CancelEvent(cancelled));
}

TEST_F(Messages, PaintErasesWhenAskedAndValidates) {
  // Passing TRUE for erase makes the default WM_PAINT handling send WM_ERASEBKGND. Passing FALSE,
  // further down, does not.
  InvalidateRect(window, nullptr, TRUE);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(msg.message, WM_PAINT);
  DispatchMessageA(&msg);
  EXPECT_EQ(usertest::MessagesOf(window, {WM_PAINT, WM_ERASEBKGND}),
            (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) << "BeginPaint validated the window";

  usertest::Clear();
  InvalidateRect(window, nullptr, FALSE);
  usertest::DrainQueue();
  EXPECT_EQ(usertest::MessagesOf(window, {WM_PAINT, WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
}

// The rectangle to paint bounds both invalid rectangles: left 10, top 5, right 40, bottom 20.
// After BeginPaint there is no update region left.
TEST_F(Messages, PaintRectangleIsTheUnionOfInvalidAreas) {
  RECT a{10, 10, 20, 20}, b{30, 5, 40, 15};
  InvalidateRect(window, &a, FALSE);
  InvalidateRect(window, &b, FALSE);
  PAINTSTRUCT paint;
  BeginPaint(window, &paint);
  EndPaint(window, &paint);
  EXPECT_EQ(paint.rcPaint.left, 10);
  EXPECT_EQ(paint.rcPaint.top, 5);
  EXPECT_EQ(paint.rcPaint.right, 40);
  EXPECT_EQ(paint.rcPaint.bottom, 20);
  RECT after;
  EXPECT_FALSE(GetUpdateRect(window, &after, FALSE));
}

TEST_F(Messages, UpdateWindowPaintsAtOnceAndValidateRectCancels) {
  InvalidateRect(window, nullptr, FALSE);
  // UpdateWindow sends WM_PAINT right away, so it is recorded without being read from the queue.
  UpdateWindow(window);
  EXPECT_EQ(usertest::MessagesOf(window, {WM_PAINT}).size(), 1u);
  InvalidateRect(window, nullptr, FALSE);
  // ValidateRect cancels the pending paint, so no WM_PAINT is queued.
  ValidateRect(window, nullptr);
  MSG msg;
  EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(Messages, TimerProcedureIsCalledOnlyWhenRegistered) {
  // The counter is static because the lambda has no captures, which lets it convert to a TIMERPROC
  // function pointer.
  static int calls = 0;
  TIMERPROC proc = [](HWND, UINT, UINT_PTR, DWORD) { ++calls; };
  // Timer 4 is due after 100. Dispatching its WM_TIMER calls the registered procedure once.
  SetTimer(window, 4, 100, proc);
  platform::ClockAdvanceTo(platform::ClockNow() + 100);
  MSG msg;
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_EQ(calls, 1);
  // A posted timer message naming a procedure that no timer has is dropped.
  PostMessageA(window, WM_TIMER, 5, reinterpret_cast<LPARAM>(proc));
  ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageA(&msg);
  EXPECT_EQ(calls, 1);
}

TEST_F(Messages, RegisteredMessagesAreStable) {
  // Registered message ids are 0xC000 or higher. The same name in any letter case gives the same
  // id, a different name gives a different id, and an empty name gives 0.
  UINT first = RegisterWindowMessageA("QueryCancelAutoPlay");
  EXPECT_GE(first, 0xC000u);
  EXPECT_EQ(RegisterWindowMessageA("querycancelautoplay"), first);
  EXPECT_NE(RegisterWindowMessageA("Another"), first);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace
