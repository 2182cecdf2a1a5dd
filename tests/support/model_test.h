#pragma once

#include <gtest/gtest.h>

#include "clusters/model_context.h"

namespace glomeran {

// Every test with a model of its own, as the program has it before its
// first command. Suites name it through an alias, so that one suite may
// span several files.
class ModelTest : public ::testing::Test {
protected:
    ModelStorage storage;
    const ModelContext model = storage.context();
};

} // namespace glomeran
