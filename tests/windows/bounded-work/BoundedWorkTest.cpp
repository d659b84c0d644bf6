// The pool of checks (platform/windows/BoundedWork.cpp) on its own, built
// into this program with a cap of 2 given-up pieces of work still running
// and 1 thread beside it, so that a few pieces reach the cap and fill
// every thread (the DLL's build keeps 1,000 and 64). Each piece blocks on
// a gate that the test opens, as a WinINet call blocks until the server
// lets it go.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>

// <windows.h>, which GoogleTest's build here includes first, makes macros of
// names that platform.h declares as constants of its own.
#undef FILE_BEGIN
#undef CP_ACP
#undef CP_UTF8
#undef IMAGE_ICON
#undef LR_DEFAULTCOLOR
#undef SW_SHOWMAXIMIZED
#undef ERROR_NOT_ENOUGH_MEMORY
#undef ERROR_INSUFFICIENT_BUFFER
#undef NTE_BAD_ALGID
#include "platform/platform.h"

namespace {

using platform::RunWithin;
using platform::WorkOutcome;
using Clock = std::chrono::steady_clock;

constexpr int Threads = 3;       // the cap and the thread beside it
constexpr DWORD EventMs = 5000;  // how long a piece may take to react

struct Piece {
  HANDLE gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE started = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE released = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  WorkOutcome outcome = WorkOutcome::NotStarted;
  ~Piece() {
    CloseHandle(gate);
    CloseHandle(started);
    CloseHandle(released);
  }
  bool Started() const { return WaitForSingleObject(started, 0) == WAIT_OBJECT_0; }
  bool Released(DWORD ms) const { return WaitForSingleObject(released, ms) == WAIT_OBJECT_0; }
  void Open() const { SetEvent(gate); }
};

void BlockAtTheGate(void* context) {
  Piece* piece = static_cast<Piece*>(context);
  SetEvent(piece->started);
  WaitForSingleObject(piece->gate, INFINITE);
}

void MarkReleased(void* context) { SetEvent(static_cast<Piece*>(context)->released); }

WorkOutcome Submit(Piece& piece, uint32_t timeoutMs) {
  return RunWithin(timeoutMs, BlockAtTheGate, MarkReleased, &piece);
}

// A piece that blocks until its gate opens and is given up first: held.
void GiveUpWhileItRuns(Piece& piece) {
  ASSERT_EQ(Submit(piece, 500), WorkOutcome::Abandoned);
  ASSERT_TRUE(piece.Started()) << "the pool took more than 500 ms to start a piece";
}

// Opens the gates of held pieces and waits until each has ended.
void LetGo(Piece* pieces, int count) {
  for (int i = 0; i < count; ++i) pieces[i].Open();
  for (int i = 0; i < count; ++i) EXPECT_TRUE(pieces[i].Released(EventMs)) << "piece " << i;
}

TEST(BoundedWork, PastTheCapOfHeldWorkFailsAtOnceWithTheTimeOutsCode) {
  Piece held[2];
  for (Piece& piece : held) GiveUpWhileItRuns(piece);

  Piece refused;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(Submit(refused, 10000), WorkOutcome::NotStarted);
  EXPECT_EQ(::GetLastError(), 12002u);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(5)) << "waited for the time-out";
  EXPECT_FALSE(refused.Started());
  EXPECT_FALSE(refused.Released(0));

  // Once WinINet lets one go, the cap has room again.
  held[0].Open();
  ASSERT_TRUE(held[0].Released(EventMs));
  Piece next;
  next.Open();
  EXPECT_EQ(Submit(next, 10000), WorkOutcome::Done);
  EXPECT_FALSE(next.Released(0)) << "work that ended in time is the caller's";
  LetGo(&held[1], 1);
}

DWORD WINAPI RunForLong(void* context) {
  Piece* piece = static_cast<Piece*>(context);
  piece->outcome = Submit(*piece, 60000);
  return 0;
}

TEST(BoundedWork, WorkGivenUpBeforeAThreadTookItNeverRunsAndIsNotHeld) {
  // Every thread of the pool busy with a check that is still waited for.
  Piece busy[Threads];
  HANDLE callers[Threads];
  for (int i = 0; i < Threads; ++i) {
    callers[i] = CreateThread(nullptr, 0, RunForLong, &busy[i], 0, nullptr);
    ASSERT_NE(callers[i], nullptr);
  }
  for (Piece& piece : busy) ASSERT_EQ(WaitForSingleObject(piece.started, EventMs), WAIT_OBJECT_0);

  Piece late;
  EXPECT_EQ(Submit(late, 300), WorkOutcome::Abandoned);
  EXPECT_FALSE(late.Started());

  // The threads come free: the late piece is released without running.
  for (Piece& piece : busy) piece.Open();
  EXPECT_EQ(WaitForMultipleObjects(Threads, callers, TRUE, EventMs), WAIT_OBJECT_0);
  for (int i = 0; i < Threads; ++i) {
    EXPECT_EQ(busy[i].outcome, WorkOutcome::Done);
    CloseHandle(callers[i]);
  }
  EXPECT_TRUE(late.Released(EventMs));
  EXPECT_FALSE(late.Started()) << "work given up in the queue ran";

  // It was never counted as held: one piece given up as it runs leaves
  // room for another under the cap of 2.
  Piece held[2];
  GiveUpWhileItRuns(held[0]);
  GiveUpWhileItRuns(held[1]);
  LetGo(held, 2);
}

}  // namespace
