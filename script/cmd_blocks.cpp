// The block commands: blocks with their elif and else branches, leaving and
// restarting them, and counted loops with their break and next.
#include "runtime/report.h"
#include "runtime/runtime_state.h"
#include "script/arguments.h"
#include "script/commands.h"
#include "script/expression_eval.h"
#include "script/handler_table.h"
#include "script/task.h"

namespace orv {
namespace {

// The commands whose stacks these are: they name a full stack, and they
// are the openers a closing command misses.
constexpr int kBlockBegin = CommandSlot("BlockBegin");
// Both named commands are counted as opened by that constant.
constexpr int kRepeatBegin = CommandSlot("RepeatBegin");

// Checked after each evaluation; when it is set, the handler returns -1.
bool Quit() { return Runtime().QuitRequested; }

// Evaluates one descriptor of the current instruction (already checked to
// lie inside the expression section when the script loaded).
int64_t DescriptorInteger(const ScriptTask& t, const ArgumentDescriptor& d) {
  // Reads the compiled expression straight from the script view, so block and loop openers leave
  // the shared argument block untouched.
  return EvalInteger(d.expressionType, t.view.expressions + d.expressionOffset, d.expressionLength);
}

void JumpTo(ScriptTask& t, int32_t index) { t.instruction = index; }

// The "n" of the break, restart and next commands: their levels argument,
// default 1.
bool Levels(int levelsArgument, int64_t* n) {
  // Unlike the openers, these commands go through PrepareArguments; false means a report was
  // already made.
  if (PrepareArguments() != 0) return false;
  *n = ArgGiven(levelsArgument) ? ArgInteger(levelsArgument) : 1;
  return true;
}

}  // namespace

// The frame is pushed before the condition is tested, so it stays pushed when a false condition
// jumps to a later branch or to the end. No descriptors means there is no condition.
int8_t CmdBlockBegin() {
  ScriptTask& t = CurrentTask();
  const int32_t i = Machine().currentIndex;
  if (t.blockDepth >= kStackDepth - 0 || t.blockDepth < 0) return ReportStackFull(kBlockBegin);
  const ArgumentDescriptor* d = InstructionDescriptors(t, i);
  const uint8_t count = t.view.argumentCounts[i];
  auto& f = t.blocks[t.blockDepth];
  if (!f) f = std::make_unique<BlockFrame>();
  f->repeatDepth = static_cast<uint8_t>(t.repeatDepth);
  f->beginIndex = i;
  // Jump targets are instruction indexes kept in a descriptor's expressionLength, not evaluated. A
  // missing descriptor gives 0, meaning no target.
  f->endTarget =
      count > BlockBeginArg::end_target ? static_cast<int32_t>(d[BlockBeginArg::end_target].expressionLength) : 0;
  ++t.blockDepth;
  if (count == 0) return 0;
  const int64_t cond = DescriptorInteger(t, d[BlockBeginArg::condition]);
  if (Quit()) return -1;
  if (cond != 0) return 0;
  const int32_t next =
      count > BlockBeginArg::next_branch ? static_cast<int32_t>(d[BlockBeginArg::next_branch].expressionLength) : 0;
  JumpTo(t, next != 0 ? next : f->endTarget);
  return 0;
}

// A plain else has no descriptors and simply runs. An elif whose condition is false moves on
// without pushing another frame.
int8_t CmdBlockElse() {
  ScriptTask& t = CurrentTask();
  if (t.blockDepth <= 0) return ReportUnopened(CurrentSlot(), kBlockBegin);
  const int32_t i = Machine().currentIndex;
  const uint8_t count = t.view.argumentCounts[i];
  if (count == 0) return 0;
  const ArgumentDescriptor* d = InstructionDescriptors(t, i);
  const int64_t cond = DescriptorInteger(t, d[BlockElseArg::condition]);
  if (Quit()) return -1;
  if (cond != 0) return 0;
  const int32_t next =
      count > BlockElseArg::next_branch ? static_cast<int32_t>(d[BlockElseArg::next_branch].expressionLength) : 0;
  JumpTo(t, next != 0 ? next : t.blocks[t.blockDepth - 1]->endTarget);
  return 0;
}

int8_t CmdBlockExit() {
  ScriptTask& t = CurrentTask();
  // The compiler puts a block exit before each elif and else, so the
  // message names the else.
  if (t.blockDepth <= 0) return ReportUnopened(CommandSlot("BlockElse"), kBlockBegin);
  JumpTo(t, t.blocks[t.blockDepth - 1]->endTarget);
  return 0;
}

namespace {

// n counts outward from the innermost block: with blockDepth 3, n 1 picks the frame at index 2 and
// n 2 the frame at index 1. The repeat depth returns to its value when that block opened.
int8_t BlockLeave(int levelsArgument, bool restart) {
  int64_t n;
  if (!Levels(levelsArgument, &n)) return -1;
  if (n <= 0) return 0;
  ScriptTask& t = CurrentTask();
  const int64_t depth = t.blockDepth - n + 1;
  if (depth <= 0) return ReportUnopened(CurrentSlot(), kBlockBegin);
  const BlockFrame& f = *t.blocks[depth - 1];
  t.repeatDepth = static_cast<int8_t>(f.repeatDepth);
  if (restart) {
    // Restart pops the chosen block as well, so its begin instruction pushes it again and re-tests
    // the condition.
    JumpTo(t, f.beginIndex);
    t.blockDepth = static_cast<int8_t>(depth - 1);
  } else {
    // Break keeps the chosen frame pushed, as a false condition does.
    JumpTo(t, f.endTarget);
    t.blockDepth = static_cast<int8_t>(depth);
  }
  return 0;
}

// Both jump to the loop's end target with the frame still pushed. Break zeroes counter and count,
// so CmdRepeatEnd there sees 0 >= 0 and ends the loop; next keeps them, so it counts the pass.
int8_t RepeatLeave(int levelsArgument, bool clear) {
  int64_t n;
  if (!Levels(levelsArgument, &n)) return -1;
  if (n <= 0) return 0;
  ScriptTask& t = CurrentTask();
  const int64_t depth = t.repeatDepth - n + 1;
  if (depth <= 0) return ReportUnopened(CurrentSlot(), kRepeatBegin);
  RepeatFrame& f = *t.repeats[depth - 1];
  t.repeatDepth = static_cast<int8_t>(depth);
  if (clear) f.counter = f.count = 0;
  JumpTo(t, f.endTarget);
  t.blockDepth = static_cast<int8_t>(f.blockDepth);
  return 0;
}

}  // namespace

int8_t CmdBlockBreak() { return BlockLeave(BlockBreakArg::levels, false); }
int8_t CmdBlockRestart() { return BlockLeave(BlockRestartArg::levels, true); }

// Pops the innermost block; the frame object stays allocated for reuse.
int8_t CmdBlockEnd() {
  ScriptTask& t = CurrentTask();
  if (t.blockDepth <= 0) return ReportUnopened(CurrentSlot(), kBlockBegin);
  --t.blockDepth;
  t.blocks[t.blockDepth]->endTarget = 0;
  return 0;
}

int8_t CmdRepeatBegin() {
  ScriptTask& t = CurrentTask();
  const int32_t i = Machine().currentIndex;
  if (t.repeatDepth >= kStackDepth || t.repeatDepth < 0) return ReportStackFull(kRepeatBegin);
  const ArgumentDescriptor* d = InstructionDescriptors(t, i);
  const uint8_t count = t.view.argumentCounts[i];
  // An absent count gives -1, which CmdRepeatEnd treats as no limit.
  const int64_t times = count > RepeatBeginArg::count ? DescriptorInteger(t, d[RepeatBeginArg::count]) : -1;
  if (Quit()) return -1;
  auto& f = t.repeats[t.repeatDepth];
  if (!f) f = std::make_unique<RepeatFrame>();
  f->blockDepth = static_cast<uint8_t>(t.blockDepth);
  // Passes loop back to the instruction after this one, so the frame is pushed once per loop, not
  // once per pass.
  f->bodyIndex = i + 1;
  f->endTarget =
      count > RepeatBeginArg::end_target ? static_cast<int32_t>(d[RepeatBeginArg::end_target].expressionLength) : i + 1;
  f->counter = 1;
  f->count = times;
  ++t.repeatDepth;
  // With a count of 0, control reaches the end with counter and count both 0, and the frame is
  // popped there.
  if (times == 0) {
    f->counter = 0;
    JumpTo(t, f->endTarget);
  }
  return 0;
}

// With count 3 the body runs with counter 1, 2 and 3; the third end finds 3 >= 3 and pops the
// frame.
int8_t CmdRepeatEnd() {
  ScriptTask& t = CurrentTask();
  if (t.repeatDepth <= 0) return FailCommand(108120, {});
  RepeatFrame& f = *t.repeats[t.repeatDepth - 1];
  // A count below -1 ends the loop after its first pass rather than never.
  if (f.count != -1 && f.counter >= f.count) {
    f.counter = f.count = 0;
    f.bodyIndex = 0;
    --t.repeatDepth;
    return 0;
  }
  ++f.counter;
  JumpTo(t, f.bodyIndex);
  t.blockDepth = static_cast<int8_t>(f.blockDepth);
  return 0;
}

int8_t CmdRepeatBreak() { return RepeatLeave(RepeatBreakArg::levels, true); }
int8_t CmdRepeatNext() { return RepeatLeave(RepeatNextArg::levels, false); }

}  // namespace orv
