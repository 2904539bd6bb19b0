// The preview library keeps its own copy of the clock and the message-box
// seam: around every test it gets the real clock back and answers its boxes
// through the same recorder as the rest of the program.
#include "preview/ErrorManager.h"
#include "preview/Preview.h"

#include "support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class Seams : public ::testing::EmptyTestEventListener
{
    void OnTestStart(const ::testing::TestInfo &) override
    {
        Pagora::UseClock(nullptr);
        Pagora::UseMsgBoxHandler([](const MsgBoxRequest &r) { return MsgBoxRecorder::instance().answer(r); });
        Pagora::SetInputBoxHandler({});
    }
    void OnTestEnd(const ::testing::TestInfo &) override { Pagora::UseClock(nullptr); }
};

const bool g_installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new Seams);
    return true;
}();

} // namespace
