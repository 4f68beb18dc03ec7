// The guard reads the source the way the driver's preprocessor does, as far as
// depth is concerned, in three passes and without recursion of its own (a
// source may be megabytes of nesting):
//   1. lex it, with line continuations joined first as the preprocessor joins
//      them, and collect every #define (all of them, whatever #if encloses
//      them, and none forgotten by #undef: a name defined twice expands to all
//      its bodies, which is never less than any one of them);
//   2. give each macro a weight: the levels its expansion adds, and for a
//      function-like macro how many times its arguments appear in it (weights
//      of nested macros multiply, so ten chained macros of ten terms weigh
//      10^10 without being expanded);
//   3. walk the statements with those weights, keeping each block's depth.
// Macro shapes whose expansion the weights cannot bound are refused: token
// pasting, a function-like macro named without its arguments (so that its
// arguments could come from elsewhere), macros that reach themselves through
// others, and braces that a macro or an argument leaves open.
//
// Measured with Mesa 22.3 (llvmpipe) on Debian 12, in bytes of stack per
// level: a left-deep sum 434 to compile; the same sum of uniform array
// elements 707 more to link (the filed crash: 16,385 terms need 11.6 MB);
// nested calls 532, swizzle chains 532, ternaries 490 per operator, nested
// ifs 688 per level of four counted tokens. ShaderCompileStack gives 4 KiB per
// level of maxSourceDepth, over five times the worst of these.
#include "rt2/graphics/ShaderSourceGuard.h"

#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

namespace vorel {

namespace {

// Weights saturate here, far above every limit and far below overflow.
constexpr uint64_t saturated = uint64_t(1) << 50;

uint64_t add(uint64_t a, uint64_t b)
{
    return std::min(saturated, a + b);
}

uint64_t multiply(uint64_t a, uint64_t b)
{
    if (a && b > saturated / a)
        return saturated;
    return std::min(saturated, a * b);
}

enum class TokenKind : uint8_t { Identifier, Number, Punctuator, Other };

struct Token {
    TokenKind kind;
    std::string_view text;
    size_t offset;

    bool is(std::string_view punctuator) const { return kind == TokenKind::Punctuator && text == punctuator; }
};

bool isIdentifierStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isIdentifierPart(char c)
{
    return isIdentifierStart(c) || isDigit(c);
}

// Control keywords each add a level around what they govern.
bool isControlKeyword(std::string_view word)
{
    return word == "if" || word == "else" || word == "for" || word == "while" || word == "do" || word == "return";
}

// Punctuators that add no level of their own: closers, separators of
// statements, and the preprocessor's '#'.
bool isLevelFree(std::string_view punctuator)
{
    return punctuator == ")" || punctuator == "]" || punctuator == ";" || punctuator == "{" || punctuator == "}"
        || punctuator == "#";
}

// The source with every backslash-newline removed, and where each was.
struct JoinedSource {
    std::string text;
    std::vector<size_t> splices; // offsets into text, ascending

    explicit JoinedSource(std::string_view source)
    {
        text.reserve(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            if (source[i] == '\\' && i + 1 < source.size() && (source[i + 1] == '\n' || source[i + 1] == '\r')) {
                i += (source[i + 1] == '\r' && i + 2 < source.size() && source[i + 2] == '\n') ? 2 : 1;
                splices.push_back(text.size());
                continue;
            }
            text.push_back(source[i]);
        }
    }

    // The 1-based line of the original source where `offset` lies.
    unsigned lineOf(size_t offset) const
    {
        const size_t end = std::min(offset, text.size());
        const auto newlines = std::count(text.begin(), text.begin() + ptrdiff_t(end), '\n');
        const auto spliced = std::upper_bound(splices.begin(), splices.end(), end) - splices.begin();
        return unsigned(1 + newlines + spliced);
    }
};

struct Definition {
    bool functionLike { false };
    std::vector<std::string_view> parameters;
    std::vector<Token> body;
};

struct Macro {
    std::string_view name;
    std::vector<Definition> definitions;
    enum class State : uint8_t { Unweighed, Weighing, Weighed } state { State::Unweighed };
    bool hasObjectForm { false };
    bool hasFunctionForm { false };
    // The levels an object-like use adds.
    uint64_t objectLevels { 0 };
    // A function-like use adds functionLevels + argumentUses * (the levels
    // of its arguments).
    uint64_t functionLevels { 0 };
    uint64_t argumentUses { 0 };
};

using MacroTable = std::unordered_map<std::string_view, Macro>;

// Lexes the joined source: stream tokens one at a time, directives on the way
// (#define bodies go to the table when one is given, other directives are
// skipped). A block comment that spans a line inside a directive continues
// the directive, as in C; the rest of that line is then also lexed again as
// stream tokens, in case the driver's preprocessor ends the directive there.
class Lexer {
public:
    Lexer(const std::string& text, MacroTable* definitions)
        : m_text(text)
        , m_definitions(definitions)
    {
    }

    // False at the end of the source.
    bool next(Token& token)
    {
        if (m_hasPeeked) {
            m_hasPeeked = false;
            token = m_peeked;
            return true;
        }
        return lex(token);
    }

    // The token next() will give, without taking it; null at the end.
    const Token* peek()
    {
        if (!m_hasPeeked)
            m_hasPeeked = lex(m_peeked);
        return m_hasPeeked ? &m_peeked : nullptr;
    }

    const std::string& refusal() const { return m_refusal; }

private:
    char at(size_t i) const { return i < m_text.size() ? m_text[i] : '\0'; }

    // Skips blanks and comments. Inside a directive it stops at a newline
    // outside a comment; `crossedLine` tells whether a comment spanned one.
    void skipBlanks(bool inDirective, bool& crossedLine)
    {
        crossedLine = false;
        while (m_pos < m_text.size()) {
            const char c = m_text[m_pos];
            if (c == '\n') {
                if (inDirective)
                    return;
                m_atLineStart = true;
                ++m_pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++m_pos;
            } else if (c == '/' && at(m_pos + 1) == '/') {
                while (m_pos < m_text.size() && m_text[m_pos] != '\n')
                    ++m_pos;
            } else if (c == '/' && at(m_pos + 1) == '*') {
                const size_t end = m_text.find("*/", m_pos + 2);
                const size_t stop = end == std::string::npos ? m_text.size() : end + 2;
                if (m_text.find('\n', m_pos) < stop) {
                    crossedLine = true;
                    // A '#' after a comment that spans lines is taken as the
                    // start of a directive: either way the driver does not
                    // compile it as code.
                    m_atLineStart = true;
                }
                m_pos = stop;
            } else {
                return;
            }
        }
    }

    Token lexOne()
    {
        const size_t start = m_pos;
        const char c = m_text[m_pos];
        if (isIdentifierStart(c)) {
            while (isIdentifierPart(at(m_pos)))
                ++m_pos;
            return { TokenKind::Identifier, view(start), start };
        }
        if (isDigit(c) || (c == '.' && isDigit(at(m_pos + 1)))) {
            const bool hex = c == '0' && (at(m_pos + 1) == 'x' || at(m_pos + 1) == 'X');
            while (isIdentifierPart(at(m_pos)) || at(m_pos) == '.'
                || (!hex && (at(m_pos) == '+' || at(m_pos) == '-') && (at(m_pos - 1) == 'e' || at(m_pos - 1) == 'E')))
                ++m_pos;
            return { TokenKind::Number, view(start), start };
        }
        // Longest first.
        static constexpr std::string_view punctuators[] = {
            "<<=",
            ">>=",
            "++",
            "--",
            "<<",
            ">>",
            "<=",
            ">=",
            "==",
            "!=",
            "&&",
            "||",
            "^^",
            "+=",
            "-=",
            "*=",
            "/=",
            "%=",
            "&=",
            "^=",
            "|=",
            "##",
        };
        for (std::string_view p : punctuators) {
            if (std::string_view(m_text).substr(m_pos, p.size()) == p) {
                m_pos += p.size();
                return { TokenKind::Punctuator, view(start), start };
            }
        }
        ++m_pos;
        if (std::string_view("+-*/%<>=!~&|^?:.,;()[]{}#").find(c) != std::string_view::npos)
            return { TokenKind::Punctuator, view(start), start };
        return { TokenKind::Other, view(start), start };
    }

    std::string_view view(size_t start) const { return std::string_view(m_text).substr(start, m_pos - start); }

    bool lex(Token& token)
    {
        for (;;) {
            bool crossedLine = false;
            skipBlanks(false, crossedLine);
            if (m_pos >= m_text.size())
                return false;
            if (m_atLineStart && m_text[m_pos] == '#') {
                ++m_pos;
                directive();
                continue;
            }
            m_atLineStart = false;
            token = lexOne();
            return true;
        }
    }

    void directive()
    {
        std::vector<Token> tokens;
        size_t lexAgainFrom = std::string::npos;
        for (;;) {
            bool crossedLine = false;
            skipBlanks(true, crossedLine);
            if (crossedLine && lexAgainFrom == std::string::npos)
                lexAgainFrom = m_pos;
            if (m_pos >= m_text.size() || m_text[m_pos] == '\n')
                break;
            tokens.push_back(lexOne());
        }
        if (m_definitions && tokens.size() >= 2 && tokens[0].text == "define"
            && tokens[1].kind == TokenKind::Identifier)
            define(tokens);
        if (lexAgainFrom != std::string::npos) {
            m_pos = lexAgainFrom;
            m_atLineStart = false;
        }
    }

    void define(const std::vector<Token>& tokens)
    {
        const Token& name = tokens[1];
        Definition definition;
        size_t bodyStart = 2;
        // Function-like only when '(' touches the name.
        if (tokens.size() > 2 && tokens[2].is("(") && tokens[2].offset == name.offset + name.text.size()) {
            definition.functionLike = true;
            size_t i = 3;
            for (; i < tokens.size() && !tokens[i].is(")"); ++i)
                if (tokens[i].kind == TokenKind::Identifier)
                    definition.parameters.push_back(tokens[i].text);
            bodyStart = std::min(tokens.size(), i + 1);
        }
        definition.body.assign(tokens.begin() + ptrdiff_t(bodyStart), tokens.end());
        for (const Token& token : definition.body) {
            if (token.is("##") && m_refusal.empty())
                m_refusal = "macro " + std::string(name.text) + " pastes tokens (##)";
        }
        Macro& macro = (*m_definitions)[name.text];
        macro.name = name.text;
        (definition.functionLike ? macro.hasFunctionForm : macro.hasObjectForm) = true;
        macro.definitions.push_back(std::move(definition));
    }

    const std::string& m_text;
    MacroTable* m_definitions;
    size_t m_pos { 0 };
    bool m_atLineStart { true };
    Token m_peeked {};
    bool m_hasPeeked { false };
    std::string m_refusal;
};

// Levels, and levels per level of the arguments of the macro being weighed.
struct Weight {
    uint64_t levels { 0 };
    uint64_t perArgument { 0 };

    void operator+=(const Weight& other)
    {
        levels = add(levels, other.levels);
        perArgument = add(perArgument, other.perArgument);
    }
};

// What a use of `macro` with arguments weighing `arguments` adds. A name with
// object-like bodies too expands to those, followed by the arguments as they
// are.
Weight functionUse(const Macro& macro, const Weight& arguments)
{
    Weight weight;
    weight.levels = add(macro.functionLevels, multiply(macro.argumentUses, arguments.levels));
    weight.perArgument = multiply(macro.argumentUses, arguments.perArgument);
    if (macro.hasObjectForm) {
        weight.levels = add(weight.levels, add(add(macro.objectLevels, 1), arguments.levels));
        weight.perArgument = add(weight.perArgument, arguments.perArgument);
    }
    return weight;
}

class MacroWeigher {
public:
    explicit MacroWeigher(MacroTable& macros)
        : m_macros(macros)
    {
    }

    // Weighs every macro; false with the refusal when one cannot be bounded.
    bool weighAll(std::string& refusal)
    {
        for (auto& [name, macro] : m_macros) {
            if (macro.state == Macro::State::Unweighed && !weigh(macro, refusal))
                return false;
        }
        return true;
    }

private:
    const Macro* find(std::string_view name) const
    {
        auto it = m_macros.find(name);
        return it == m_macros.end() ? nullptr : &it->second;
    }

    static bool isParameter(const Definition& definition, std::string_view name)
    {
        return definition.functionLike
            && std::find(definition.parameters.begin(), definition.parameters.end(), name)
            != definition.parameters.end();
    }

    // Depth first over the macros each body names, with a stack of our own.
    bool weigh(Macro& root, std::string& refusal)
    {
        struct Visit {
            Macro* macro;
            size_t definition;
            size_t token;
        };
        std::vector<Visit> stack { { &root, 0, 0 } };
        root.state = Macro::State::Weighing;
        while (!stack.empty()) {
            Visit& visit = stack.back();
            Macro* next = nullptr;
            for (; !next && visit.definition < visit.macro->definitions.size(); ++visit.definition, visit.token = 0) {
                const Definition& definition = visit.macro->definitions[visit.definition];
                for (; visit.token < definition.body.size(); ++visit.token) {
                    const Token& token = definition.body[visit.token];
                    if (token.kind != TokenKind::Identifier || token.text == visit.macro->name
                        || isParameter(definition, token.text))
                        continue;
                    auto it = m_macros.find(token.text);
                    if (it == m_macros.end())
                        continue;
                    if (it->second.state == Macro::State::Weighing) {
                        refusal = "macro " + std::string(visit.macro->name) + " expands to itself through macro "
                            + std::string(token.text);
                        return false;
                    }
                    if (it->second.state == Macro::State::Unweighed) {
                        next = &it->second;
                        break;
                    }
                }
                if (next)
                    break;
            }
            if (next) {
                next->state = Macro::State::Weighing;
                stack.push_back({ next, 0, 0 });
                continue;
            }
            if (!weighBodies(*visit.macro, refusal))
                return false;
            visit.macro->state = Macro::State::Weighed;
            stack.pop_back();
        }
        return true;
    }

    // REQUIRES: every other macro the bodies name is weighed.
    bool weighBodies(Macro& macro, std::string& refusal)
    {
        for (const Definition& definition : macro.definitions) {
            Weight weight;
            if (!weighBody(macro, definition, weight, refusal))
                return false;
            if (definition.functionLike) {
                macro.functionLevels = add(macro.functionLevels, weight.levels);
                macro.argumentUses = add(macro.argumentUses, weight.perArgument);
            } else {
                macro.objectLevels = add(macro.objectLevels, weight.levels);
            }
        }
        return true;
    }

    bool weighBody(const Macro& macro, const Definition& definition, Weight& total, std::string& refusal) const
    {
        struct Use {
            const Macro* macro;
            int parentheses;
            Weight arguments;
        };
        std::vector<Use> uses;
        auto current = [&]() -> Weight& { return uses.empty() ? total : uses.back().arguments; };
        int braces = 0;
        const std::vector<Token>& body = definition.body;
        for (size_t i = 0; i < body.size(); ++i) {
            const Token& token = body[i];
            if (token.kind == TokenKind::Identifier) {
                if (isParameter(definition, token.text)) {
                    current().perArgument = add(current().perArgument, 1);
                    continue;
                }
                const Macro* named = token.text == macro.name ? nullptr : find(token.text);
                if (named) {
                    if (named->hasFunctionForm && i + 1 < body.size() && body[i + 1].is("(")) {
                        uses.push_back({ named, 0, {} });
                        ++i;
                    } else if (named->hasFunctionForm && !named->hasObjectForm) {
                        refusal = "macro " + std::string(macro.name) + " names function-like macro "
                            + std::string(named->name) + " without its arguments";
                        return false;
                    } else {
                        current().levels = add(current().levels, named->objectLevels);
                    }
                } else if (isControlKeyword(token.text)) {
                    current().levels = add(current().levels, 1);
                }
                continue;
            }
            if (token.kind != TokenKind::Punctuator)
                continue;
            if (token.is(")") && !uses.empty()) {
                if (uses.back().parentheses-- == 0) {
                    const Weight used = functionUse(*uses.back().macro, uses.back().arguments);
                    uses.pop_back();
                    current() += used;
                }
                continue;
            }
            if (token.is("(") && !uses.empty())
                ++uses.back().parentheses;
            if (token.is("{"))
                ++braces;
            if (token.is("}") && --braces < 0)
                break;
            // A brace adds a level inside a body: it cannot close a block there.
            if (!isLevelFree(token.text) || token.is("{"))
                current().levels = add(current().levels, 1);
        }
        if (!uses.empty()) {
            refusal = "macro " + std::string(macro.name) + " leaves the arguments of macro "
                + std::string(uses.back().macro->name) + " open";
            return false;
        }
        if (braces != 0) {
            refusal = "macro " + std::string(macro.name) + " has unbalanced braces";
            return false;
        }
        return true;
    }

    MacroTable& m_macros;
};

// Pass 3: the statements, their blocks and the functions they make up.
class StatementWalker {
public:
    StatementWalker(const JoinedSource& source, const MacroTable& macros, ShaderSourceVerdict& verdict)
        : m_source(source)
        , m_macros(macros)
        , m_verdict(verdict)
    {
    }

    void walk()
    {
        Lexer lexer(m_source.text, nullptr);
        Token token;
        while (m_verdict.accepted() && lexer.next(token)) {
            if (m_statementStart == std::string::npos)
                m_statementStart = token.offset;
            if (token.kind == TokenKind::Identifier)
                identifier(token, lexer);
            else if (token.kind == TokenKind::Punctuator)
                punctuator(token);
        }
        if (!m_verdict.accepted())
            return;
        while (!m_uses.empty()) {
            // Arguments left open: the driver's preprocessor fails; count them.
            const uint64_t levels = m_uses.back().arguments;
            m_uses.pop_back();
            addLevels(levels);
        }
        if (m_levels)
            endStatement();
        if (!m_bases.empty())
            m_whole = add(m_whole, m_functionDeepest);
        m_whole = add(m_whole, m_globalDeepest);
        m_verdict.wholeSource = m_whole;
        if (m_verdict.accepted() && m_whole > ShaderSourceGuard::maxSourceDepth)
            m_verdict.refusal = "its functions nest " + std::to_string(m_whole) + " levels deep in all, more than "
                + std::to_string(ShaderSourceGuard::maxSourceDepth);
    }

private:
    struct Use {
        const Macro* macro;
        int parentheses;
        uint64_t arguments;
    };

    void addLevels(uint64_t levels)
    {
        uint64_t& to = m_uses.empty() ? m_levels : m_uses.back().arguments;
        to = add(to, levels);
    }

    void identifier(const Token& token, Lexer& lexer)
    {
        auto it = m_macros.find(token.text);
        if (it == m_macros.end()) {
            if (isControlKeyword(token.text))
                addLevels(1);
            return;
        }
        const Macro& macro = it->second;
        const Token* following = lexer.peek();
        if (macro.hasFunctionForm && following && following->is("(")) {
            Token open;
            lexer.next(open);
            m_uses.push_back({ &macro, 0, 0 });
            return;
        }
        if (macro.hasFunctionForm && !macro.hasObjectForm && !m_uses.empty()) {
            refuse("line " + std::to_string(m_source.lineOf(token.offset)) + " passes function-like macro "
                + std::string(macro.name) + " without its arguments");
            return;
        }
        addLevels(macro.objectLevels);
    }

    void punctuator(const Token& token)
    {
        if (!m_uses.empty()) {
            Use& use = m_uses.back();
            if (token.is("{") || token.is("}")) {
                refuse("a macro argument on line " + std::to_string(m_source.lineOf(token.offset)) + " holds a brace");
            } else if (token.is(")") && use.parentheses-- == 0) {
                const uint64_t levels = functionUse(*use.macro, { use.arguments, 0 }).levels;
                m_uses.pop_back();
                addLevels(levels);
            } else {
                if (token.is("("))
                    ++use.parentheses;
                if (!isLevelFree(token.text))
                    addLevels(1);
            }
            return;
        }
        if (token.is("(")) {
            ++m_parentheses;
            addLevels(1);
        } else if (token.is(")")) {
            m_parentheses = std::max(0, m_parentheses - 1);
        } else if (token.is(";")) {
            if (m_parentheses == 0)
                endStatement();
        } else if (token.is("{")) {
            // The block's statements sit under its header (`if (...)`) and
            // one more level.
            m_parentheses = 0;
            const uint64_t header = m_levels;
            endStatement();
            if (m_bases.empty())
                m_functionDeepest = 0;
            m_bases.push_back(add(add(base(), header), 1));
        } else if (token.is("}")) {
            m_parentheses = 0;
            if (m_levels)
                endStatement();
            if (m_bases.empty())
                return;
            m_bases.pop_back();
            if (m_bases.empty()) {
                m_whole = add(m_whole, m_functionDeepest);
                m_functionDeepest = 0;
            }
        } else if (!isLevelFree(token.text)) {
            addLevels(1);
        }
    }

    uint64_t base() const { return m_bases.empty() ? 0 : m_bases.back(); }

    void endStatement()
    {
        const uint64_t depth = add(base(), m_levels);
        m_verdict.deepestStatement = std::max(m_verdict.deepestStatement, depth);
        if (depth > ShaderSourceGuard::maxStatementDepth && m_verdict.accepted())
            refuse("the statement on line " + std::to_string(m_source.lineOf(m_statementStart)) + " nests "
                + std::to_string(depth) + " levels deep, more than "
                + std::to_string(ShaderSourceGuard::maxStatementDepth));
        uint64_t& deepest = m_bases.empty() ? m_globalDeepest : m_functionDeepest;
        deepest = std::max(deepest, depth);
        m_levels = 0;
        m_statementStart = std::string::npos;
    }

    void refuse(std::string reason)
    {
        if (m_verdict.accepted())
            m_verdict.refusal = std::move(reason);
    }

    const JoinedSource& m_source;
    const MacroTable& m_macros;
    ShaderSourceVerdict& m_verdict;
    std::vector<Use> m_uses;
    // The bases of the open blocks: each one's header levels and one more.
    std::vector<uint64_t> m_bases;
    uint64_t m_levels { 0 };
    size_t m_statementStart { std::string::npos };
    int m_parentheses { 0 };
    uint64_t m_functionDeepest { 0 };
    uint64_t m_globalDeepest { 0 };
    uint64_t m_whole { 0 };
};

} // namespace

ShaderSourceVerdict ShaderSourceGuard::check(std::string_view source)
{
    ShaderSourceVerdict verdict;
    if (source.size() > maxSourceBytes) {
        verdict.refusal
            = "it is " + std::to_string(source.size()) + " bytes long, more than " + std::to_string(maxSourceBytes);
    } else {
        const JoinedSource joined(source);
        MacroTable macros;
        Lexer definitions(joined.text, &macros);
        for (Token token; definitions.next(token);) { }
        verdict.refusal = definitions.refusal();
        if (verdict.accepted())
            MacroWeigher(macros).weighAll(verdict.refusal);
        if (verdict.accepted())
            StatementWalker(joined, macros, verdict).walk();
    }
    if (!verdict.accepted())
        verdict.refusal = "shader source refused: " + verdict.refusal;
    return verdict;
}

std::string ShaderSourceGuard::failingSource(const std::string& refusal)
{
    std::string line = refusal;
    std::replace(line.begin(), line.end(), '\n', ' ');
    return "#error " + line + "\n";
}

} // namespace vorel
