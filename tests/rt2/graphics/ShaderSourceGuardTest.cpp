// The shader source guard on its own: which shapes it lets through and which
// it refuses, and how deep it finds them. No GL here (WebGLShaderGuardTest
// runs the sources through the driver).
#include "rt2/graphics/ShaderSourceGuard.h"
#include "tests/rt2/graphics/UniformSumShader.h"

#include <gtest/gtest.h>
#include <string>

using namespace vorel;
using vorel::test::uniformSum;

namespace {

// The separator goes between copies only, so n copies of "a" joined by "+" hold n - 1 operators.
// That is why the cases below ask for one copy more than the operators they want; a count of 0
// gives an empty string.
std::string repeat(const std::string& text, size_t count, const std::string& separator = "")
{
    std::string out;
    for (size_t i = 0; i < count; ++i)
        out += (i ? separator : "") + text;
    return out;
}

std::string inMain(const std::string& body)
{
    return "precision mediump float;\nuniform float a;\nuniform vec4 v;\nvoid main() {\n" + body + "\n}\n";
}

// A big shader of the kind engines generate: `functions` helpers of a dozen
// ordinary lines each, all called from main.
std::string bigShader(size_t functions)
{
    // The two macros are used inside the helpers, so the guard has to weigh expansions here as
    // well as plain text.
    std::string text = "precision highp float;\nuniform vec4 tint;\nuniform sampler2D map;\nvarying vec2 uv;\n"
                       "#define saturate(x) clamp(x, 0.0, 1.0)\n#define PI 3.14159265\n";
    std::string calls;
    for (size_t i = 0; i < functions; ++i) {
        const std::string n = std::to_string(i);
        text += "vec4 shade" + n + "(vec4 c, vec2 t) {\n" + "    vec3 n = normalize(vec3(t * 2.0 - 1.0, 1.0));\n"
            + "    float d = saturate(dot(n, vec3(0.3, 0.5, 0.8)));\n"
            + "    float s = pow(max(dot(reflect(-n, vec3(0.0, 0.0, 1.0)), n), 0.0), 16.0);\n" + "    if (d > 0.5) {\n"
            + "        c.rgb = mix(c.rgb, tint.rgb * d + vec3(s), 0.5 * sin(PI * t.x) * cos(PI * t.y));\n"
            + "    } else {\n" + "        c.rgb *= texture2D(map, t + vec2(0.01 * d, -0.01 * s)).rgb;\n" + "    }\n"
            + "    for (int k = 0; k < 4; ++k)\n" + "        c.a = c.a * 0.9 + 0.1 * float(k) / 4.0;\n"
            + "    return c;\n" + "}\n";
        // Each call is a statement of its own, so more functions make the source longer without
        // making one statement deeper.
        calls += "    c = shade" + n + "(c, uv);\n";
    }
    return text + "void main() {\n    vec4 c = tint;\n" + calls + "    gl_FragColor = c;\n}\n";
}

} // namespace

TEST(ShaderSourceGuard, AcceptsOrdinaryAndBigShaders)
{
    struct {
        const char* name;
        std::string source;
    } cases[] = {
        { "triangle", "attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }" },
        { "empty", "" },
        { "4,097-term sum", uniformSum(4097) },
        { "big generated shader, 300 functions", bigShader(300) },
        { "numbers with exponents", inMain("float x = 1.0e-5 - 2.5E+3 + .5e-2 + 0x1E;") },
        { "comments", inMain("// " + repeat("a+", 20000) + "\n/* " + repeat("(", 20000) + " */ float x = a;") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderSourceVerdict verdict = ShaderSourceGuard::check(c.source);
        EXPECT_TRUE(verdict.accepted()) << verdict.refusal;
    }
    // The big shader is thousands of lines and still far from the limits.
    const std::string big = bigShader(300);
    // A helper is 13 lines and its call one more, so 300 functions give 4,200 lines, and the
    // header and main add 10.
    EXPECT_GT(std::count(big.begin(), big.end(), '\n'), 3900);
    const ShaderSourceVerdict verdict = ShaderSourceGuard::check(big);
    // Thousands of lines must not add up into one statement's depth: the measure is per statement,
    // and the helpers' longest lines hold only a few dozen counted tokens.
    EXPECT_LT(verdict.deepestStatement, 40u);
    EXPECT_LT(verdict.wholeSource, ShaderSourceGuard::maxSourceDepth / 4);
}

TEST(ShaderSourceGuard, MeasuresHowDeepAStatementNests)
{
    struct {
        const char* name;
        std::string source;
        // The count adds up operators and brackets on both sides of an expression, so it can
        // exceed the true depth of the tree. TWO * TWO counts one '*' and a '+' from each TWO, 3
        // in all. DOUBLE(a + a) counts 4 for the macro's own three '(' and its '+', then the
        // argument's '+' twice because x appears twice.
        uint64_t deepest;
    } cases[] = {
        // main's block adds 2 (its header's '(' and the block), then the
        // statement's own: '=' and the operators.
        { "4,097-term sum", uniformSum(4097), 0 },
        { "a + b", inMain("float x = a + a;"), 2 + 2 },
        { "nested ifs", inMain(repeat("if (a > 0.5) {", 3) + " x += a; " + repeat("}", 3)), 2 + 3 * 4 + 1 },
        { "macro", "#define TWO a + a\n" + inMain("float x = TWO * TWO;"), 2 + 1 + 3 },
        { "function-like macro", "#define DOUBLE(x) ((x) + (x))\n" + inMain("float y = DOUBLE(a + a);"),
            2 + 1 + (4 + 2 * 1) },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderSourceVerdict verdict = ShaderSourceGuard::check(c.source);
        EXPECT_TRUE(verdict.accepted()) << verdict.refusal;
        // The long sum is checked by a range, so the 0 in its table row is not compared.
        if (std::string(c.name) == "4,097-term sum") {
            // Tokens counted: 4,096 '+' and 4,097 '[' in the sum, and a few more.
            EXPECT_GE(verdict.deepestStatement, 4096u + 4097u);
            EXPECT_LT(verdict.deepestStatement, 4096u + 4097u + 16u);
        } else {
            EXPECT_EQ(c.deepest, verdict.deepestStatement);
        }
    }
}

TEST(ShaderSourceGuard, RefusesDeepShapes)
{
    // The shapes are scaled from the limit itself, so they stay too deep if it changes. Where one
    // repetition counts for several levels, fewer copies do: a braced if counts 4, so a third of
    // the limit is ample. The doubling macros need no scaling: twenty nested D calls turn one "a"
    // into 2^20 terms.
    const size_t deep = ShaderSourceGuard::maxStatementDepth;
    struct {
        const char* name;
        std::string source;
        // A part of the refusal, enough to tell which rule fired. The macro defined under both #if
        // 0 and #else shows that conditions are not evaluated: M + M weighs the long body twice
        // even though the preprocessor would drop it.
        const char* reason;
    } cases[] = {
        { "the filed 16,385-term sum", uniformSum(16385), "the statement on line 3 nests" },
        { "sum", inMain("float x = " + repeat("a", deep + 1, " + ") + ";"), "the statement on line 5 nests" },
        { "product", inMain("float x = " + repeat("a", deep + 1, "*") + ";"), "nests" },
        { "comparisons", inMain("bool b = " + repeat("a", deep + 1, " < ") + ";"), "nests" },
        { "right-nested sum", inMain("float x = " + repeat("a + (", deep) + "a" + repeat(")", deep) + ";"), "nests" },
        { "parentheses", inMain("float x = " + repeat("(", deep + 1) + "a" + repeat(")", deep + 1) + ";"), "nests" },
        { "negations", inMain("float x = " + repeat("-", deep + 1, " ") + "a;"), "nests" },
        { "ternaries", inMain("float x = " + repeat("a > 0.5 ? a : ", deep / 2) + "a;"), "nests" },
        { "assignments", inMain("float x; " + repeat("x = ", deep + 1) + "a;"), "nests" },
        { "swizzles", inMain("vec4 w = v" + repeat(".wzyx", deep + 1) + ";"), "nests" },
        { "nested calls", inMain("float x = " + repeat("abs(", deep + 1) + "a" + repeat(")", deep + 1) + ";"),
            "nests" },
        { "constructors", inMain("float x = " + repeat("float(", deep + 1) + "a" + repeat(")", deep + 1) + ";"),
            "nests" },
        { "nested ifs", inMain(repeat("if (a > 0.5) {", deep / 3) + " x += a; " + repeat("}", deep / 3)), "nests" },
        { "ifs without braces", inMain(repeat("if (a > 0.5) ", deep / 2) + "x += a;"), "nests" },
        { "bare blocks", inMain(repeat("{", deep + 1) + "x += a;" + repeat("}", deep + 1)), "nests" },
        { "nested loops", inMain(repeat("for (int i = 0; i < 2; i++) {", deep / 4) + repeat("}", deep / 4)), "nests" },
        { "object-like macros, ten terms each",
            "#define M0 a+a+a+a+a+a+a+a+a+a\n"
            "#define M1 M0+M0+M0+M0+M0+M0+M0+M0+M0+M0\n#define M2 M1+M1+M1+M1+M1+M1+M1+M1+M1+M1\n"
            "#define M3 M2+M2+M2+M2+M2+M2+M2+M2+M2+M2\n#define M4 M3+M3+M3+M3+M3+M3+M3+M3+M3+M3\n"
                + inMain("float x = M4;"),
            "the statement on line 10 nests" },
        { "function-like macros nested in their own arguments",
            "#define D(x) x+x\n" + inMain("float x = " + repeat("D(", 20) + "a" + repeat(")", 20) + ";"), "nests" },
        { "function-like macro through another",
            "#define D(x) x+x\n#define Q(x) D(D(x))\n"
                + inMain("float x = " + repeat("Q(", 10) + "a" + repeat(")", 10) + ";"),
            "nests" },
        { "a macro defined in both branches weighs both",
            "#if 0\n#define M " + repeat("a", deep, "+") + "\n#else\n#define M a\n#endif\n"
                + inMain("float x = M + M;"),
            "nests" },
        { "a line continuation joins a macro name",
            "#define AB " + repeat("a", deep, "+") + "\n" + inMain("float x = A\\\nB + A\\\nB;"), "nests" },
        { "a line continuation continues a macro",
            "#define M a+\\\n" + repeat("a", deep / 2, "+") + "\n" + inMain("float x = M + M + M;"), "nests" },
        { "a chain of calls through many functions",
            [] {
                // No single statement is too deep here: each has 999 '+', far fewer than the
                // accepted 4,097-term sum. Only following the calls shows the trouble, as 79
                // functions nested in one another bring 78,921 additions, so the refusal must come
                // from the limit on the whole source.
                std::string text = "uniform float a;\nfloat f0(float x) { return x; }\n";
                const std::string step = repeat("x", 1000, " + ");
                for (int i = 1; i < 80; ++i)
                    text += "float f" + std::to_string(i) + "(float x) { return f" + std::to_string(i - 1) + "(" + step
                        + "); }\n";
                // main has to call the last function the loop made, so f79 goes with the bound of
                // 80.
                return text + "void main() { gl_Position = vec4(f79(a)); }\n";
            }(),
            "its functions nest" },
        { "pasting", "#define CAT(a, b) a ## b\n" + inMain("float x = CAT(a, a);"), "macro CAT pastes tokens (##)" },
        { "a macro cycle", "#define A B+B\n#define B A+A\n" + inMain("float x = A;"), "expands to itself" },
        { "a function-like macro named bare in a body", "#define F(x) x+x\n#define G F\n" + inMain("float y = G(a);"),
            "macro G names function-like macro F without its arguments" },
        { "a function-like macro passed as an argument",
            "#define F(x) x+x\n#define APPLY(f, x) f(x)\n" + inMain("float y = APPLY(F, a);"),
            "passes function-like macro F without its arguments" },
        { "a macro that opens a block", "#define OPEN if (a > 0.5) {\n" + inMain("OPEN x += a; }"),
            "macro OPEN has unbalanced braces" },
        { "a macro argument with a brace", "#define ID(x) x\n" + inMain("ID({) x += a; }"), "holds a brace" },
        { "a source too long", "void main() {}" + std::string(ShaderSourceGuard::maxSourceBytes, ' '),
            "bytes long, more than" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ShaderSourceVerdict verdict = ShaderSourceGuard::check(c.source);
        ASSERT_FALSE(verdict.accepted());
        // find returning 0 means the refusal starts with this prefix, not merely that it contains
        // it.
        EXPECT_EQ(0u, verdict.refusal.find("shader source refused: ")) << verdict.refusal;
        EXPECT_NE(std::string::npos, verdict.refusal.find(c.reason)) << verdict.refusal;
        // The refusal ends up in a one-line #error directive, which a line break would cut short.
        EXPECT_EQ(std::string::npos, verdict.refusal.find('\n')) << verdict.refusal;
    }
}

// One over the limit is refused, the limit itself passes.
TEST(ShaderSourceGuard, TheStatementLimitIsInclusive)
{
    // main's block 2, '=' 1, then the sum's '+'.
    const uint64_t limit = ShaderSourceGuard::maxStatementDepth;
    // x is never declared, which does not matter because the guard measures the text and no
    // compiler sees it. One copy more than `plus` gives exactly `plus` operators.
    const auto sumOf = [](uint64_t plus) { return inMain("x = " + repeat("a", plus + 1, "+") + ";"); };
    // 2 for the block, 1 for '=' and limit - 3 for the sum make exactly the limit.
    ShaderSourceVerdict at = ShaderSourceGuard::check(sumOf(limit - 3));
    EXPECT_TRUE(at.accepted()) << at.refusal;
    EXPECT_EQ(limit, at.deepestStatement);
    ShaderSourceVerdict over = ShaderSourceGuard::check(sumOf(limit - 2));
    EXPECT_FALSE(over.accepted());
    // A refused statement still reports its measured depth, here one past the limit.
    EXPECT_EQ(limit + 1, over.deepestStatement);
}

TEST(ShaderSourceGuard, TheFailingSourceCarriesTheReasonOnOneLine)
{
    // The line break inside the reason becomes a space, since a directive ends at its line's end
    // and the rest would be read as shader code. The break at the end closes the directive.
    EXPECT_EQ("#error shader source refused: a b\n", ShaderSourceGuard::failingSource("shader source refused: a\nb"));
}
