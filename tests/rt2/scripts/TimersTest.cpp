/*
 * Registers timers from script and checks what reaches the fake runtime and when handlers run. The
 * fixture starts the window shim and a global calls array; handlers push into it,
 * m_runtime->tick() lets due timers fire, and the tests read the array back as joined text.
 */
#include "ShimTest.h"

using namespace vorel;

namespace {

class ShimTimers : public test::ShimTest {
protected:
    void SetUp() override
    {
        ShimTest::SetUp();
        startWindowShim();
        eval("var calls = [];");
    }
};

} // namespace

TEST_F(ShimTimers, RequestsReachTheRuntime)
{
    EXPECT_EQ(1, evalNumber("setTimeout(function () {}, 30)"));
    EXPECT_EQ(2, evalNumber("setInterval(function () {}, 40)"));
    EXPECT_EQ(0, evalNumber("setTimeout(undefined, 5)")) << "the runtime refuses a missing callback";
    const auto& requests = m_runtime->timerRequests();
    // The refused call leaves no request behind, so only the 30 and 40 ones are counted.
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(30, requests[0].delay);
    EXPECT_FALSE(requests[0].repeat);
    EXPECT_EQ(40, requests[1].delay);
    EXPECT_TRUE(requests[1].repeat);
    eval("clearTimeout(1); clearInterval(2);");
    EXPECT_EQ((std::vector<int32_t> { 1, 2 }), m_runtime->removedTimers());
    EXPECT_TRUE(evalBool("clearInterval === clearTimeout"));
}

TEST_F(ShimTimers, FireInTheTimerPassOfTheirFrame)
{
    eval("setTimeout(function () { calls.push('once'); }, 20);"
         "var every = setInterval(function () { calls.push('every'); }, 16);");
    m_runtime->tick(16);
    EXPECT_EQ("every", evalString("calls.join()"));
    // Now at 32: the timeout of 20 is due too, and its call lands before the interval's second
    // one.
    m_runtime->tick(16);
    EXPECT_EQ("every,once,every", evalString("calls.join()"));
    eval("clearInterval(every);");
    m_runtime->tick(16);
    EXPECT_EQ("every,once,every", evalString("calls.join()"));
    EXPECT_EQ(0u, m_runtime->liveTimerCount());
}

TEST_F(ShimTimers, ExtraArgumentsAndNullThis)
{
    // Without strict mode a null this would be replaced by the global object.
    eval("setTimeout(function (a, b) { 'use strict'; calls.push(this === null, a, b); }, 0, 'x', 2);");
    m_runtime->tick();
    EXPECT_EQ("true,x,2", evalString("calls.join()"));
}

TEST_F(ShimTimers, TextHandlersRunThroughEvalWhenTheyFire)
{
    eval("var hits = 0; setTimeout('hits += 1', 0); setTimeout(new String('hits += 10'), 0);");
    EXPECT_EQ(0, evalNumber("hits"));
    m_runtime->tick();
    // Both the plain string and the String object ran: 1 + 10.
    EXPECT_EQ(11, evalNumber("hits"));
    EXPECT_TRUE(m_reports.empty());

    // With eval taken away (as the mini-game shim does) the text fails when the timer fires.
    eval("setTimeout('hits += 100', 0); eval = null;");
    m_runtime->tick();
    EXPECT_EQ(11, evalNumber("hits"));
    // The failure arrives through the exception reporter, not from tick().
    ASSERT_EQ(1u, m_reports.size());
    EXPECT_EQ(0u, m_reports[0].find("TypeError")) << m_reports[0];
}
