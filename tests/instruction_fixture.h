// A script instruction built inside a test: its argument descriptors and its
// own expression section, compiled from source by the title assembler and
// installed as the instruction the interpreter is running.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_state.h"
#include "runtime/report.h"
#include "script/handler_table.h"
#include "script/script_state.h"
#include "tools/asm/expression_compiler.h"

namespace orv::test {

class TestInstruction {
 public:
  explicit TestInstruction(assembler::VariableResolver resolve) : resolve_(std::move(resolve)) {}

  // Argument `number` from source: an expression, or an assignment target.
  TestInstruction& Arg(uint8_t number, std::string_view source, uint8_t type = 1, uint8_t op = 0, bool target = false) {
    std::vector<uint8_t> code;
    std::string error;
    int rc = target ? assembler::CompileAssignTarget(source, resolve_, &code, &error, nullptr)
                    : assembler::CompileExpression(source, resolve_, &code, &error, nullptr);
    EXPECT_EQ(rc, 0) << source << ": " << error;
    return Bytes(number, code, type, op);
  }
  // Argument `number` from byte code as it is.
  TestInstruction& Bytes(uint8_t number, const std::vector<uint8_t>& code, uint8_t type = 1, uint8_t op = 0) {
    ArgumentDescriptor d;
    d.argumentNumber = number;
    d.expressionType = type;
    d.argOperator = op;
    d.expressionLength = static_cast<uint32_t>(code.size());
    d.expressionOffset = static_cast<uint32_t>(expressions.size());
    descriptors.push_back(d);
    expressions.insert(expressions.end(), code.begin(), code.end());
    return *this;
  }
  // Makes it the instruction the interpreter is running.
  void Install(uint8_t slot) const {
    CurrentInstruction& in = Interpreter().instruction;
    in.slot = slot;
    in.argumentCount = static_cast<uint32_t>(descriptors.size());
    in.descriptors = descriptors.data();
    in.expressions = expressions.data();
    in.expressionSize = expressions.size();
  }
  // Installs it and runs its slot's handler, from a clean report state.
  int Run(int slot) const {
    Install(static_cast<uint8_t>(slot));
    Reports().LastNumber = 0;
    Runtime().QuitRequested = false;
    return Interpreter().handlers[slot]();
  }

  std::vector<ArgumentDescriptor> descriptors;
  std::vector<uint8_t> expressions;

 private:
  assembler::VariableResolver resolve_;
};

}  // namespace orv::test
