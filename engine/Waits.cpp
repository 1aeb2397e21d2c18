#include "engine/Waits.h"

#include <cmath>

#include "engine/PendingOperation.h"

namespace zv {
namespace {

class SecondsWait : public Wait {
 public:
  explicit SecondsWait(double seconds) : seconds_(seconds) {}

  void begin(const FrameMoment& now, const std::function<void()>&) override {
    began_ = now.frame;
    due_ = now.time + seconds_;
    // A float such as 0.2f widens to 0.2000000030: without this slack a wait of twelve 1/60 s
    // frames would end in the thirteenth. Single precision is good to 6e-8 of the value, and the
    // slack stays far below any frame time.
    slack_ = 1e-9 + std::abs(seconds_) * 1e-7;
  }
  bool isOver(const FrameMoment& now) const override { return now.frame > began_ && now.time >= due_ - slack_; }

 private:
  double seconds_;
  long began_ = 0;
  double due_ = 0.0;
  double slack_ = 0.0;
};

class TimeWait : public Wait {
 public:
  explicit TimeWait(double due) : due_(due) {}

  void begin(const FrameMoment& now, const std::function<void()>&) override { began_ = now.frame; }
  // A frame time summed from many steps may fall a rounding error short of a whole number.
  bool isOver(const FrameMoment& now) const override { return now.frame > began_ && now.time >= due_ - 1e-9; }

 private:
  double due_;
  long began_ = 0;
};

class NextFrameWait : public Wait {
 public:
  void begin(const FrameMoment& now, const std::function<void()>&) override { began_ = now.frame; }
  bool isOver(const FrameMoment& now) const override { return now.frame > began_; }

 private:
  long began_ = 0;
};

class EndOfFrameWait : public Wait {
 public:
  Pass pass() const override { return Pass::EndOfFrame; }
  void begin(const FrameMoment& now, const std::function<void()>&) override {
    frame_ = now.atEndOfFrame ? now.frame + 1 : now.frame;
  }
  bool isOver(const FrameMoment& now) const override { return now.frame >= frame_; }

 private:
  long frame_ = 0;
};

class UntilWait : public Wait {
 public:
  explicit UntilWait(std::function<bool()> condition) : condition_(std::move(condition)) {}

  void begin(const FrameMoment& now, const std::function<void()>&) override { began_ = now.frame; }
  bool isOver(const FrameMoment& now) const override { return now.frame > began_ && condition_ && condition_(); }

 private:
  std::function<bool()> condition_;
  long began_ = 0;
};

class OperationWait : public Wait {
 public:
  explicit OperationWait(std::shared_ptr<PendingOperation> operation) : operation_(std::move(operation)) {}

  Pass pass() const override { return Pass::Completion; }
  void begin(const FrameMoment&, const std::function<void()>& wake) override {
    auto done = done_;
    auto onDone = [done, wake] {
      *done = true;
      wake();
    };
    if (operation_) {
      operation_->whenDone(std::move(onDone));
    } else {
      onDone();
    }
  }
  bool isOver(const FrameMoment&) const override { return *done_; }

 private:
  std::shared_ptr<PendingOperation> operation_;  // kept alive while awaited
  // Shared with the completion callback, which may come after this wait is gone.
  std::shared_ptr<bool> done_ = std::make_shared<bool>(false);
};

}  // namespace

std::unique_ptr<Wait> WaitForSeconds::makeWait() const { return std::make_unique<SecondsWait>(seconds); }
std::unique_ptr<Wait> WaitUntilTime::makeWait() const { return std::make_unique<TimeWait>(time); }
std::unique_ptr<Wait> NextFrame::makeWait() const { return std::make_unique<NextFrameWait>(); }
std::unique_ptr<Wait> EndOfFrame::makeWait() const { return std::make_unique<EndOfFrameWait>(); }
std::unique_ptr<Wait> WaitUntil::makeWait() const { return std::make_unique<UntilWait>(condition); }

std::unique_ptr<Wait> waitForOperation(std::shared_ptr<PendingOperation> operation) {
  return std::make_unique<OperationWait>(std::move(operation));
}

}  // namespace zv
