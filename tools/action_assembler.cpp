/*
 * Assembles a text form of action records into bytes in three passes. Tokenizer turns the text
 * into tokens that carry line numbers and end with an End token. MacroExpander removes macro
 * definitions and replaces each use with plain tokens. Assembler then parses statements and writes
 * bytes into one buffer as it goes. Branches to labels are written with zero offsets and patched
 * once the whole text is read; the braced bodies of with, function and try records are written
 * inline after their record, whose size fields are patched once each body's length is known. Each
 * pass stops at its first error and reports a message and a line.
 */
#include "tools/action_assembler.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

#include "base/case_compare.h"
#include "script/interpreter/action_opcodes.h"
#include "script/action_text/action_syntax.h"

namespace vexa::tools {
namespace {

// Hex holds the bytes of a #-prefixed run, already decoded. End marks the end of the text and is
// the last token of every successful run.
enum class Tok { Ident, Number, String, Hex, Punct, End };

struct Token {
    Tok kind = Tok::End;
    std::string text;  // identifier, number text, decoded string or hex bytes
    // Set only for Punct tokens, to one of the characters run accepts as punctuation.
    char punct = 0;
    // Line of the token's first character, counted from 1; the later passes report their errors
    // with it.
    int line = 0;
};

// Gives the value 0 to 15 of a hex digit in either case, or -1, which the scanning loops use as
// their stop test.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Each byte is cast to unsigned char before the <cctype> call, since those functions accept only
// unsigned char values or EOF.
bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentPart(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Names of macros, their parameters and registers ignore case, as opcode names do.
struct NoCaseLess {
    // Orders by asciiCompareNoCase, so keys that differ only in case are one key: FOO after Foo
    // counts as a duplicate, and a lookup of foo finds it.
    bool operator()(const std::string& a, const std::string& b) const { return asciiCompareNoCase(a, b) < 0; }
};

// Makes one forward scan over a borrowed view. Tokens copy their text out, so they outlive the
// scan.
class Tokenizer {
public:
    explicit Tokenizer(std::string_view text) : text_(text) {}

    // False with a message on a malformed token.
    bool run(std::vector<Token>& out, std::string& error, int& errorLine) {
        for (;;) {
            skipBlanks();
            Token t;
            t.line = line_;
            // At the end an End token carrying the last line is appended, so the assembler's
            // lookahead always has a token to return.
            if (at_ >= text_.size()) {
                out.push_back(t);
                return true;
            }
            char c = text_[at_];
            bool ok = true;
            // Strings and hex runs are tried first, then numbers, then punctuation, so a '-'
            // directly before a digit or '.digit' belongs to the number. For example -5 is one
            // Number token, while - 5 and -inf begin with a Punct '-'.
            if (c == '"') ok = readString(t);
            else if (c == '#') ok = readHex(t);
            else if (startsNumber()) readNumber(t);
            else if (isIdentStart(c)) readIdent(t);
            else if (std::string_view(",:{}()=|-").find(c) != std::string_view::npos) {
                t.kind = Tok::Punct;
                t.punct = c;
                ++at_;
            } else {
                ok = false;
                message_ = std::string("unexpected character '") + c + "'";
            }
            // The error line is the current line; for an unterminated string that is the string's
            // own line, because the newline is not consumed.
            if (!ok) {
                error = message_;
                errorLine = line_;
                return false;
            }
            out.push_back(t);
        }
    }

private:
    // Skips whitespace and ';' comments that run to the end of the line. The newline itself is
    // left for the next turn of the loop, so it still advances line_.
    void skipBlanks() {
        while (at_ < text_.size()) {
            char c = text_[at_];
            if (c == '\n') {
                ++line_;
                ++at_;
            } else if (c == ';') {
                while (at_ < text_.size() && text_[at_] != '\n') ++at_;
            } else if (std::isspace(static_cast<unsigned char>(c))) {
                ++at_;
            } else {
                return;
            }
        }
    }
    // Returns 0 past the end, which no digit, letter or punctuation test accepts, so lookahead
    // stops there without separate bounds checks.
    char peek(size_t ahead) const { return at_ + ahead < text_.size() ? text_[at_ + ahead] : 0; }
    // A leading sign or '.' counts only when a digit follows: +.5 and -3 are numbers, while a lone
    // '.' falls through to the unexpected-character error.
    bool startsNumber() const {
        char c = peek(0);
        if (isDigit(c)) return true;
        if (c == '.') return isDigit(peek(1));
        if (c == '-' || c == '+') return isDigit(peek(1)) || (peek(1) == '.' && isDigit(peek(2)));
        return false;
    }
    // Takes the longest number-shaped text without converting it; integerToken and strtod later
    // decide whether it is an integer, a real, or neither.
    void readNumber(Token& t) {
        t.kind = Tok::Number;
        size_t start = at_;
        if (peek(0) == '-' || peek(0) == '+') ++at_;
        // 0x with no digits after it still yields the text 0x, which integerToken rejects because
        // strtoll stops before the x.
        if (peek(0) == '0' && (peek(1) == 'x' || peek(1) == 'X')) {
            at_ += 2;
            while (hexValue(peek(0)) >= 0) ++at_;
        } else {
            while (isDigit(peek(0))) ++at_;
            if (peek(0) == '.') {
                ++at_;
                while (isDigit(peek(0))) ++at_;
            }
            // An exponent is taken only when digits follow it, so 2e gives the number 2 and then a
            // separate identifier e.
            if ((peek(0) == 'e' || peek(0) == 'E') &&
                (isDigit(peek(1)) || ((peek(1) == '-' || peek(1) == '+') && isDigit(peek(2))))) {
                at_ += 2;
                while (isDigit(peek(0))) ++at_;
            }
        }
        t.text = std::string(text_.substr(start, at_ - start));
    }
    void readIdent(Token& t) {
        t.kind = Tok::Ident;
        size_t start = at_;
        while (isIdentPart(peek(0))) ++at_;
        t.text = std::string(text_.substr(start, at_ - start));
    }
    // Collects the decoded bytes rather than the source spelling. The closing quote ends the
    // token; a raw newline or the end of the text is an error.
    bool readString(Token& t) {
        t.kind = Tok::String;
        ++at_;
        for (;;) {
            if (at_ >= text_.size() || text_[at_] == '\n') {
                message_ = "unterminated string";
                return false;
            }
            char c = text_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                t.text += c;
                continue;
            }
            // A backslash as the last character makes peek return 0, which lands in the
            // unknown-escape case.
            char e = peek(0);
            ++at_;
            switch (e) {
                case 'n': t.text += '\n'; break;
                case 'r': t.text += '\r'; break;
                case 't': t.text += '\t'; break;
                case '"': t.text += '"'; break;
                case '\\': t.text += '\\'; break;
                case 'x': {
                    int hi = hexValue(peek(0));
                    int lo = hexValue(peek(1));
                    // \x00 is refused, so an escape never puts a zero byte into a string.
                    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) {
                        message_ = "bad \\x escape (two hex digits, not 00)";
                        return false;
                    }
                    // For example \x41 gives hi 4 and lo 1, so the byte is 65.
                    t.text += static_cast<char>(hi * 16 + lo);
                    at_ += 2;
                    break;
                }
                default: message_ = "unknown escape"; return false;
            }
        }
    }
    // Reads digit pairs until a non-hex character. # alone gives an empty byte string, and a
    // single trailing digit is an error rather than a half byte.
    bool readHex(Token& t) {
        t.kind = Tok::Hex;
        ++at_;
        while (hexValue(peek(0)) >= 0) {
            int hi = hexValue(peek(0));
            int lo = hexValue(peek(1));
            if (lo < 0) {
                message_ = "odd number of hex digits";
                return false;
            }
            t.text += static_cast<char>(hi * 16 + lo);
            at_ += 2;
        }
        return true;
    }

    // Borrowed from the caller, so the text must outlive run.
    std::string_view text_;
    size_t at_ = 0;
    int line_ = 1;
    std::string message_;
};

// Macros, expanded on the tokens before assembling:
//   macro NAME(a, b) { ... }     a definition; the body is any text, in which a and b stand
//                                for the arguments
//   NAME(x, r:1)                 a use: the body with each parameter replaced by the tokens
//                                of its argument (arguments are split at commas outside
//                                parentheses and braces; an argument in braces is passed
//                                without them, so that code with commas can be one)
// Uses may nest; definitions are made at the top level and come before their uses.
class MacroExpander {
public:
    // Starts at nesting 0, the only level where definitions are allowed. The error is copied out
    // only when expansion fails.
    bool run(const std::vector<Token>& in, std::vector<Token>& out, std::string& error, int& errorLine) {
        bool ok = expand(in, 0, in.size(), out, 0);
        if (!ok) {
            error = error_;
            errorLine = errorLine_;
        }
        return ok;
    }

private:
    struct Macro {
        std::vector<std::string> parameters;
        std::vector<Token> body;
    };
    // Bounds the expansion depth, which also stops a macro whose body uses itself from recursing
    // without end.
    static constexpr int kMaxNesting = 16;

    static bool isPunct(const Token& t, char c) { return t.kind == Tok::Punct && t.punct == c; }
    static bool opens(const Token& t) { return isPunct(t, '(') || isPunct(t, '{'); }
    static bool closes(const Token& t) { return isPunct(t, ')') || isPunct(t, '}'); }

    // Records the message and line and returns false, so callers can write return fail(...).
    bool fail(const std::string& message, int line) {
        error_ = message;
        errorLine_ = line;
        return false;
    }

    // Appends tokens [at, end) with every macro use replaced by its expansion.
    bool expand(const std::vector<Token>& in, size_t at, size_t end, std::vector<Token>& out, int nesting) {
        while (at < end) {
            const Token& t = in[at];
            // The definition test comes first, so macro X(...) is never read as a use. An
            // identifier followed by '(' that names no macro passes through unchanged, as does a
            // use met before its definition.
            bool call = t.kind == Tok::Ident && at + 1 < end && isPunct(in[at + 1], '(');
            if (t.kind == Tok::Ident && asciiEqualNoCase(t.text, "macro") && at + 1 < end &&
                in[at + 1].kind == Tok::Ident) {
                // Expansions are re-expanded with nesting above 0, which is why a definition
                // inside a body is refused here.
                if (nesting > 0) return fail("a macro cannot be defined inside a macro", t.line);
                if (!define(in, at, end)) return false;
            } else if (call && macros_.count(t.text)) {
                if (nesting >= kMaxNesting) return fail("macros nest too deep", t.line);
                std::vector<Token> expansion;
                if (!use(in, at, end, expansion)) return false;
                // The expansion is expanded again, so uses inside the body or inside arguments are
                // replaced too; each level adds one to nesting.
                if (!expand(expansion, 0, expansion.size(), out, nesting + 1)) return false;
            } else {
                out.push_back(t);
                ++at;
            }
        }
        return true;
    }

    // macro NAME(p, ...) { body }: records it and moves at past it.
    bool define(const std::vector<Token>& in, size_t& at, size_t end) {
        int line = in[at].line;
        // in[at + 1] exists and is an identifier, because expand checked both before calling.
        const std::string& name = in[at + 1].text;
        if (opcodeByName(name) || asciiEqualNoCase(name, "macro") || asciiEqualNoCase(name, "register") ||
            asciiEqualNoCase(name, "raw") || asciiEqualNoCase(name, "bytes")) {
            return fail("a macro cannot be named " + name, line);
        }
        if (macros_.count(name)) return fail("macro " + name + " defined twice", line);
        at += 2;
        Macro macro;
        if (at >= end || !isPunct(in[at], '(')) return fail("expected '(' after the macro name", line);
        ++at;
        // Parameters are identifiers separated by commas, and NAME() gives none. A trailing comma,
        // as in (a,), is refused because an identifier must follow it.
        while (at < end && !isPunct(in[at], ')')) {
            if (!macro.parameters.empty()) {
                if (!isPunct(in[at], ',')) return fail("expected ',' between macro parameters", in[at].line);
                ++at;
            }
            if (at >= end || in[at].kind != Tok::Ident) return fail("expected a parameter name", line);
            macro.parameters.push_back(in[at].text);
            ++at;
        }
        if (at >= end) return fail("missing ')'", line);
        ++at;
        if (at >= end || !isPunct(in[at], '{')) return fail("expected '{' before the macro body", line);
        // depth counts the braces nested inside the body. Because depth-- == 0 tests before
        // decrementing, only the brace that matches the opening one ends the body, and that brace
        // is not kept: { a { b } c } gives the body a { b } c.
        int depth = 0;
        for (++at; at < end; ++at) {
            if (isPunct(in[at], '{')) ++depth;
            if (isPunct(in[at], '}') && depth-- == 0) break;
            macro.body.push_back(in[at]);
        }
        if (at >= end) return fail("missing '}' of macro " + name, line);
        ++at;
        // Only a completed definition is stored; any failure above leaves macros_ unchanged.
        macros_[name] = std::move(macro);
        return true;
    }

    // The first token's brace closes at the last token.
    static bool enclosed(const std::vector<Token>& tokens) {
        // Both bracket kinds count alike. For {a}{b} the depth falls to 0 at the first '}', which
        // is not the last token, so that argument keeps its braces.
        int depth = 0;
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (opens(tokens[i])) ++depth;
            if (closes(tokens[i]) && --depth == 0) return i + 1 == tokens.size();
        }
        return false;
    }

    // NAME(arguments): the body with the arguments in place; moves at past the use.
    bool use(const std::vector<Token>& in, size_t& at, size_t end, std::vector<Token>& expansion) {
        const Token& nameToken = in[at];
        // expand checked that the name is defined, so operator[] finds an existing entry and never
        // adds one.
        const Macro& macro = macros_[nameToken.text];
        std::vector<std::vector<Token>> arguments;
        // Skips the name and the '('. NAME() gives zero arguments, while NAME(,) gives two empty
        // ones.
        at += 2;
        int depth = 0;
        bool closed = false;
        for (; at < end; ++at) {
            const Token& t = in[at];
            // Parentheses and braces move depth together, so a ')' that closes a '(' inside an
            // argument does not end the use.
            if (depth == 0 && isPunct(t, ')')) {
                closed = true;
                ++at;
                break;
            }
            if (arguments.empty()) arguments.emplace_back();
            if (depth == 0 && isPunct(t, ',')) {
                arguments.emplace_back();
                continue;
            }
            if (opens(t)) ++depth;
            if (closes(t)) --depth;
            arguments.back().push_back(t);
        }
        if (!closed) return fail("missing ')' of the use of " + nameToken.text, nameToken.line);
        for (std::vector<Token>& argument : arguments) {
            // Outer braces are dropped only when they enclose the whole argument, so {push 1, 2}
            // passes push 1, 2 as a single argument.
            if (argument.size() >= 2 && isPunct(argument.front(), '{') && isPunct(argument.back(), '}') &&
                enclosed(argument)) {
                argument = std::vector<Token>(argument.begin() + 1, argument.end() - 1);
            }
        }
        // The count is checked only after the whole argument list is read; the error carries the
        // line of the use.
        if (arguments.size() != macro.parameters.size()) {
            return fail(nameToken.text + " takes " + std::to_string(macro.parameters.size()) + " arguments", nameToken.line);
        }
        // Parameter names match identifiers without regard to case. If two parameters share a
        // name, the later one wins, because the loop keeps the last match.
        for (const Token& t : macro.body) {
            size_t parameter = macro.parameters.size();
            for (size_t i = 0; t.kind == Tok::Ident && i < macro.parameters.size(); ++i) {
                if (asciiEqualNoCase(macro.parameters[i], t.text)) parameter = i;
            }
            if (parameter < macro.parameters.size()) {
                // Argument tokens keep their own lines, while body tokens take the line of the
                // use, so an assembler error points either at the use or at the argument text.
                expansion.insert(expansion.end(), arguments[parameter].begin(), arguments[parameter].end());
            } else {
                expansion.push_back(t);
                expansion.back().line = nameToken.line;
            }
        }
        return true;
    }

    // Keyed without case. A definition stays visible for the rest of the text once it is made.
    std::map<std::string, Macro, NoCaseLess> macros_;
    std::string error_;
    int errorLine_ = 0;
};

// A branch operand waiting for its label's position; all fixups are resolved after the whole text
// is assembled.
struct Fixup {
    size_t operandAt;  // where the 16-bit offset goes
    size_t recordEnd;  // offsets count from here
    std::string label;
    int line;
};

// Recursive-descent parser that writes bytes straight into out_. It expects a token list that ends
// with an End token.
class Assembler {
public:
    explicit Assembler(std::vector<Token> tokens) : tokens_(std::move(tokens)) {}

    // Fixups run only after a clean parse, so labels defined after the branch that names them are
    // found. Bytes are handed back only on success.
    AssembleResult run() {
        AssembleResult result;
        block(false);
        if (ok_) resolveFixups();
        result.ok = ok_;
        result.line = errorLine_;
        result.error = error_;
        if (ok_) result.bytes = std::move(out_);
        return result;
    }

private:
    // --- token access ---
    const Token& peek(size_t ahead = 0) const {
        size_t i = pos_ + ahead;
        // Relies on tokens_ being non-empty with End last: reading past the end keeps returning
        // End instead of indexing outside the vector.
        return i < tokens_.size() ? tokens_[i] : tokens_.back();
    }
    const Token& next() {
        const Token& t = peek();
        // Never moves past the last token, so repeated reads at the end keep yielding End.
        if (pos_ + 1 < tokens_.size()) ++pos_;
        return t;
    }
    bool isPunct(char c, size_t ahead = 0) const { return peek(ahead).kind == Tok::Punct && peek(ahead).punct == c; }
    bool isIdent(std::string_view word, size_t ahead = 0) const {
        return peek(ahead).kind == Tok::Ident && asciiEqualNoCase(peek(ahead).text, word);
    }
    bool accept(char c) {
        if (!isPunct(c)) return false;
        next();
        return true;
    }
    void expect(char c) {
        if (!accept(c)) fail(std::string("expected '") + c + "'");
    }
    // Keeps only the first error. After it, ok_ stops block's loop and the parsing methods return
    // zeros, so later errors are not reported. The line is that of the token at the cursor, which
    // is the following token when next() has already consumed the bad one.
    void fail(const std::string& message) {
        if (!ok_) return;
        ok_ = false;
        error_ = message;
        errorLine_ = peek().line;
    }

    // --- values ---
    // Decimal or 0x-prefixed hexadecimal integers, with an optional sign.
    static bool integerToken(const Token& t, int64_t& value) {
        if (t.kind != Tok::Number) return false;
        // Any x or X marks the token as hex, and strtoll with base 16 then handles the sign and
        // the 0x prefix. Decimal text containing '.', 'e' or 'E' is a real, not an integer.
        bool hex = t.text.find_first_of("xX") != std::string::npos;
        if (!hex && t.text.find_first_of(".eE") != std::string::npos) return false;
        char* end = nullptr;
        errno = 0;
        long long v = std::strtoll(t.text.c_str(), &end, hex ? 16 : 10);
        // Overflow of long long sets errno, and text read only in part, such as 0x, leaves end
        // short of the terminator; both count as not an integer.
        if (errno != 0 || !end || *end != 0) return false;
        value = v;
        return true;
    }
    // Consumes a token even when it fails. The range is inclusive: integer(0, 0xFF, ...) accepts
    // 255 and refuses 256 as out of range.
    int64_t integer(int64_t low, int64_t high, const char* what) {
        const Token& t = next();
        int64_t v = 0;
        if (!integerToken(t, v)) {
            fail(std::string("expected ") + what);
            return 0;
        }
        if (v < low || v > high) {
            fail(std::string(what) + " out of range");
            return 0;
        }
        return v;
    }
    std::string string(const char* what) {
        const Token& t = next();
        if (t.kind != Tok::String) {
            fail(std::string("expected ") + what + " string");
            return std::string();
        }
        return t.text;
    }
    // A number for float: and double: items: a number, nan, inf or -inf.
    double realValue() {
        // A '-' token can only precede inf or nan, because the tokenizer folds a sign followed by
        // digits into the number. So -inf gives negative infinity, while - 5 is refused.
        bool negative = accept('-');
        const Token& t = next();
        if (t.kind == Tok::Ident && (asciiEqualNoCase(t.text, "inf") || asciiEqualNoCase(t.text, "nan"))) {
            double v = asciiEqualNoCase(t.text, "inf") ? std::numeric_limits<double>::infinity()
                                                       : std::numeric_limits<double>::quiet_NaN();
            return negative ? -v : v;
        }
        if (t.kind != Tok::Number || negative) {
            fail("expected a number");
            return 0;
        }
        // The text already has the tokenizer's number shape; strtod also reads the 0x forms.
        return std::strtod(t.text.c_str(), nullptr);
    }

    // --- statements ---
    void block(bool braced) {
        // Stops at End or, inside a braced body, at its '}'. Reaching End inside a body is an
        // error, and a stray '}' at the top level fails as a statement.
        while (ok_) {
            if (peek().kind == Tok::End) {
                if (braced) fail("missing '}'");
                return;
            }
            if (braced && isPunct('}')) {
                next();
                return;
            }
            statement();
        }
    }

    void statement() {
        const Token& t = peek();
        if (t.kind != Tok::Ident) {
            fail("expected an opcode name or a label");
            return;
        }
        // name: defines a label at the current output offset, the position a branch counts to.
        // This test comes before the keywords, so register: is also a label.
        if (isPunct(':', 1)) {
            std::string name = t.text;
            next();
            next();
            if (!labels_.emplace(name, out_.size()).second) fail("label " + name + " defined twice");
            return;
        }
        std::string word = next().text;
        if (asciiEqualNoCase(word, "register")) return declareRegisters();
        if (asciiEqualNoCase(word, "raw")) return rawRecord();
        if (asciiEqualNoCase(word, "bytes")) {
            // bytes copies the #hex bytes into the output as they are, with no code or length
            // before them.
            const Token& hex = next();
            if (hex.kind != Tok::Hex) return fail("expected #hex bytes");
            out_.insert(out_.end(), hex.text.begin(), hex.text.end());
            return;
        }
        const OpcodeInfo* info = opcodeByName(word);
        if (!info) return fail("unknown opcode " + word);
        ActionRecord r;
        r.code = info->code;
        switch (info->shape) {
            case OperandShape::None: encodeRecord(r, out_); return;
            case OperandShape::Frame: r.number = static_cast<int32_t>(integer(0, 0xFFFF, "frame")); break;
            case OperandShape::UrlAndTarget:
                r.strings.push_back(string("URL"));
                expect(',');
                r.strings.push_back(string("target"));
                break;
            case OperandShape::Byte:
                // For StoreRegister the byte may be a declared register name; every other byte
                // operand takes only a number from 0 to 255.
                r.number = static_cast<int32_t>(r.code == opStoreRegister ? registerNumber("byte") : integer(0, 0xFF, "byte"));
                break;
            case OperandShape::WaitFrame:
                r.number = static_cast<int32_t>(integer(0, 0xFFFF, "frame"));
                expect(',');
                r.second = static_cast<int32_t>(integer(0, 0xFF, "skip count"));
                break;
            case OperandShape::Text: r.strings.push_back(string("text")); break;
            case OperandShape::Pool:
                // The pool list may be empty: if no string follows, the record carries zero
                // strings.
                if (peek().kind == Tok::String) {
                    do r.strings.push_back(string("pool"));
                    while (ok_ && accept(','));
                }
                break;
            case OperandShape::Push:
                // Push takes one or more comma-separated items. After an item fails, the loop
                // stops instead of reading further commas.
                do pushItem(r.items);
                while (ok_ && accept(','));
                break;
            // These shapes write their own records, because they need byte offsets within the
            // record or a body after it.
            case OperandShape::Branch: return branch(r);
            case OperandShape::GotoFrame2:
                r.number = static_cast<int32_t>(integer(0, 0xFF, "flags"));
                // The scene bias is optional, and hasSecond tells encodeRecord whether it was
                // given.
                if (accept(',')) {
                    r.second = static_cast<int32_t>(integer(0, 0xFFFF, "scene bias"));
                    r.hasSecond = true;
                }
                break;
            case OperandShape::With: return withBlock(r);
            case OperandShape::Function:
            case OperandShape::Function2: return function(r, info->shape == OperandShape::Function2);
            case OperandShape::Try: return tryBlock(r);
        }
        // Operand parsing may have failed partway through, so the record is written only if every
        // operand was read.
        if (ok_) encodeRecord(r, out_);
    }

    // register NAME = N, NAME = N ...: names for registers, known until the end of the
    // body (or the text) that declares them.
    void declareRegisters() {
        // Names go into the innermost scope. Redeclaring a name there replaces its number without
        // error, and an inner name hides an outer one until its body ends.
        do {
            const Token& t = next();
            if (t.kind != Tok::Ident) return fail("expected a register name");
            std::string name = t.text;
            expect('=');
            int64_t number = integer(0, 0xFF, "register");
            if (ok_) registerNames_.back()[name] = static_cast<int>(number);
        } while (ok_ && accept(','));
    }

    // A register number, or a name declared for one.
    int64_t registerNumber(const char* what) {
        // A number is taken as it is, from 0 to 255. A name is looked up from the innermost scope
        // outwards, so the nearest declaration wins.
        if (peek().kind != Tok::Ident) return integer(0, 0xFF, what);
        const Token& t = next();
        for (auto scope = registerNames_.rbegin(); scope != registerNames_.rend(); ++scope) {
            auto found = scope->find(t.text);
            if (found != scope->end()) return found->second;
        }
        fail("unknown register name " + t.text);
        return 0;
    }

    // raw CODE [#hex] gives a record as its bytes. For example raw 0x96 #0102 writes 96 02 00 01
    // 02: the code, the length's low and high bytes, then the operands.
    void rawRecord() {
        int64_t code = integer(0, 0xFF, "code");
        std::string operands;
        if (peek().kind == Tok::Hex) operands = next().text;
        if (!ok_) return;
        // A code below 0x80 is written as one byte with no length field, so it cannot carry
        // operands.
        if (code < 0x80 && !operands.empty()) return fail("codes below 0x80 take no operands");
        out_.push_back(static_cast<uint8_t>(code));
        if (code < 0x80) return;
        if (operands.size() > 0xFFFF) return fail("operands too long");
        out_.push_back(static_cast<uint8_t>(operands.size()));
        out_.push_back(static_cast<uint8_t>(operands.size() >> 8));
        out_.insert(out_.end(), operands.begin(), operands.end());
    }

    // Chooses the item type from the token: strings; integers within int32 as integers and other
    // numbers as doubles; - before inf or nan; prefix:value; and the words null, undefined, true,
    // false, nan and inf. For example push 7, 3000000000, 1.5 gives an integer, a double and a
    // double.
    void pushItem(std::vector<PushItem>& items) {
        PushItem item;
        const Token& t = peek();
        if (t.kind == Tok::String) {
            item.type = kPushString;
            item.text = next().text;
            // A zero byte can still arrive as a raw byte in the source text, since the tokenizer
            // refuses only the \x00 escape.
            if (item.text.find('\0') != std::string::npos) fail("a string item cannot hold a zero byte");
        } else if (t.kind == Tok::Number) {
            int64_t v = 0;
            // integerToken fails on reals and on text that overflows; those, and integers outside
            // int32, fall through to realValue, which reads the same token as a double.
            if (integerToken(t, v) && v >= INT32_MIN && v <= INT32_MAX) {
                next();
                item.type = kPushInteger;
                // Negative integers are stored as their 32-bit two's complement, so -1 becomes
                // 0xFFFFFFFF.
                item.value = static_cast<uint32_t>(static_cast<int32_t>(v));
            } else {
                item.type = kPushDouble;
                item.value = std::bit_cast<uint64_t>(realValue());
            }
        } else if (isPunct('-')) {
            item.type = kPushDouble;
            item.value = std::bit_cast<uint64_t>(realValue());
        } else if (t.kind == Tok::Ident && isPunct(':', 1)) {
            std::string prefix = next().text;
            next();
            prefixedItem(prefix, item);
        } else if (t.kind == Tok::Ident) {
            std::string word = t.text;
            if (asciiEqualNoCase(word, "null")) item.type = kPushNull;
            else if (asciiEqualNoCase(word, "undefined")) item.type = kPushUndefined;
            else if (asciiEqualNoCase(word, "true") || asciiEqualNoCase(word, "false")) {
                item.type = kPushBoolean;
                item.value = asciiEqualNoCase(word, "true") ? 1 : 0;
            } else if (asciiEqualNoCase(word, "nan") || asciiEqualNoCase(word, "inf")) {
                item.type = kPushDouble;
                item.value = std::bit_cast<uint64_t>(realValue());
                items.push_back(item);
                return;
            } else {
                return fail("unknown push item " + word);
            }
            next();
        } else {
            return fail("expected a push item");
        }
        items.push_back(item);
    }

    void prefixedItem(const std::string& prefix, PushItem& item) {
        auto is = [&](const char* p) { return asciiEqualNoCase(prefix, p); };
        // r: takes a register number or a declared name; c and c16 take pool indexes of 8 and 16
        // bits.
        if (is("r")) {
            item.type = kPushRegister;
            item.value = static_cast<uint64_t>(registerNumber("register"));
        } else if (is("c")) {
            item.type = kPushConstant8;
            item.value = static_cast<uint64_t>(integer(0, 0xFF, "pool index"));
        } else if (is("c16")) {
            item.type = kPushConstant16;
            item.value = static_cast<uint64_t>(integer(0, 0xFFFF, "pool index"));
        } else if (is("bool")) {
            item.type = kPushBoolean;
            item.value = static_cast<uint64_t>(integer(0, 0xFF, "boolean byte"));
        } else if (is("int")) {
            item.type = kPushInteger;
            item.value = static_cast<uint32_t>(static_cast<int32_t>(integer(INT32_MIN, INT32_MAX, "integer")));
        } else if (is("double")) {
            item.type = kPushDouble;
            item.value = std::bit_cast<uint64_t>(realValue());
        } else if (is("float")) {
            // Converts the value to float first and keeps its 32 bits, so the item carries float
            // precision.
            item.type = kPushFloat;
            item.value = std::bit_cast<uint32_t>(static_cast<float>(realValue()));
        } else if (is("dbits")) {
            item.type = kPushDouble;
            const Token& t = next();
            item.value = std::strtoull(t.text.c_str(), nullptr, 0);
            if (t.kind != Tok::Number) fail("expected the bits of a double");
        } else if (is("fbits")) {
            item.type = kPushFloat;
            item.value = static_cast<uint32_t>(integer(0, 0xFFFFFFFFll, "bits of a float"));
        } else {
            fail("unknown push item prefix " + prefix);
        }
    }

    // A label operand writes offset 0 and adds a fixup. The operand is taken to sit at bytes 3 and
    // 4 of the record, after the code and the two-byte length, and the offset counts from the
    // record's end at byte 5. A number operand is written as the offset directly.
    void branch(ActionRecord& r) {
        size_t start = out_.size();
        if (peek().kind == Tok::Ident) {
            int line = peek().line;
            // For a branch starting at 10 that names a label at 30, the fixup later patches bytes
            // 13 and 14 with 30 - 15 = 15.
            fixups_.push_back({start + 3, start + 5, next().text, line});
            r.number = 0;
        } else {
            r.number = static_cast<int32_t>(integer(-32768, 32767, "branch offset"));
        }
        if (ok_) encodeRecord(r, out_);
    }

    // "size=N" or "sizes=T,C,F": the raw form of a body.
    bool rawSizes(ActionRecord& r, bool three) {
        // Returns false without consuming anything when the keyword is absent, so callers can try
        // it inside a loop over options.
        if (!isIdent(three ? "sizes" : "size") || !isPunct('=', 1)) return false;
        next();
        next();
        for (int i = 0; i < (three ? 3 : 1); ++i) {
            if (i > 0) expect(',');
            // integer refuses values above 0xFFFF, so the cast never truncates.
            r.sizes[i] = static_cast<uint16_t>(integer(0, 0xFFFF, "size"));
        }
        return true;
    }

    // Writes the record with its size fields still zero, then the braced body, then
    // patches the size at sizeAt (offset within the record).
    void bracedBody(size_t recordStart, size_t sizeAt) {
        expect('{');
        size_t bodyStart = out_.size();
        // Each body opens a register scope, so names declared inside it vanish when it closes;
        // labels share one table for the whole text.
        registerNames_.emplace_back();
        block(true);
        registerNames_.pop_back();
        if (!ok_) return;
        // The size is the number of bytes the body appended, 0 for {}. It is patched
        // little-endian, so 300 bytes gives 0x2C then 0x01.
        size_t size = out_.size() - bodyStart;
        if (size > 0xFFFF) return fail("body longer than 65535 bytes");
        out_[recordStart + sizeAt] = static_cast<uint8_t>(size);
        out_[recordStart + sizeAt + 1] = static_cast<uint8_t>(size >> 8);
    }

    void withBlock(ActionRecord& r) {
        size_t start = out_.size();
        // with size=N writes the record with that size and reads no braces; otherwise the size
        // field at offset 3 is patched from the body.
        bool raw = rawSizes(r, false);
        if (!ok_) return;
        encodeRecord(r, out_);
        if (!raw) bracedBody(start, 3);
    }

    void function(ActionRecord& r, bool form2) {
        // Parameters are strings. For defineFunction2 a parameter may be preceded by a register
        // and a colon, as in 2: "x", or by a declared register name and a colon.
        r.name = string("function name");
        expect('(');
        if (!isPunct(')')) {
            do {
                FunctionParameter p;
                if (peek().kind == Tok::Number || (peek().kind == Tok::Ident && isPunct(':', 1))) {
                    if (!form2) return fail("parameter registers need defineFunction2");
                    p.reg = static_cast<uint8_t>(registerNumber("register"));
                    expect(':');
                }
                p.name = string("parameter name");
                r.parameters.push_back(p);
            } while (ok_ && accept(','));
        }
        expect(')');
        bool raw = false;
        // Options follow the parameters in any order: size= for both forms, registers= and flags=
        // only for form 2. An unknown word ends the options and is left for bracedBody's '{'
        // check.
        while (ok_ && peek().kind == Tok::Ident) {
            if (rawSizes(r, false)) {
                raw = true;
                continue;
            }
            if (!form2) break;
            if (isIdent("registers") && isPunct('=', 1)) {
                next();
                next();
                r.registerCount = static_cast<uint8_t>(integer(0, 0xFF, "register count"));
            } else if (isIdent("flags") && isPunct('=', 1)) {
                next();
                next();
                r.functionFlags = static_cast<uint16_t>(functionFlags());
            } else {
                break;
            }
        }
        if (!ok_) return;
        size_t start = out_.size();
        encodeRecord(r, out_);
        // The body size occupies the last two bytes of the record, so its offset is the record's
        // length less 2, whatever length the name and parameters produced.
        if (!raw) bracedBody(start, out_.size() - start - 2);
    }

    // Combines numbers and names from kFunctionFlagNames with '|'; for example 1 | 4 gives 5.
    uint32_t functionFlags() {
        uint32_t flags = 0;
        do {
            if (peek().kind == Tok::Number) {
                flags |= static_cast<uint32_t>(integer(0, 0xFFFF, "flags"));
                continue;
            }
            const Token& t = next();
            bool known = false;
            for (const auto& entry : kFunctionFlagNames) {
                if (t.kind == Tok::Ident && asciiEqualNoCase(t.text, entry.name)) {
                    flags |= entry.bit;
                    known = true;
                }
            }
            if (!known) fail("unknown function flag " + t.text);
        } while (ok_ && accept('|'));
        return flags;
    }

    void tryBlock(ActionRecord& r) {
        bool inRegister = false;
        // The optional catch target is either a string name or r: followed by a register number or
        // name; options, the try body and the optional catch and finally bodies follow.
        if (peek().kind == Tok::String) {
            r.name = next().text;
        } else if (isIdent("r") && isPunct(':', 1)) {
            next();
            next();
            r.catchRegister = static_cast<uint8_t>(registerNumber("register"));
            inRegister = true;
        }
        int explicitFlags = -1;
        bool raw = false;
        while (ok_ && peek().kind == Tok::Ident) {
            if (rawSizes(r, true)) {
                raw = true;
            } else if (isIdent("flags") && isPunct('=', 1)) {
                next();
                next();
                explicitFlags = static_cast<int>(integer(0, 0xFF, "flags"));
            } else {
                break;
            }
        }
        if (!ok_) return;
        // In raw form no bodies are read. The flags come from flags= if it was given, and
        // otherwise hold only the catch-in-register bit.
        if (raw) {
            r.number = explicitFlags >= 0 ? explicitFlags : (inRegister ? kTryCatchInRegister : 0);
            encodeRecord(r, out_);
            return;
        }
        // The flags depend on which sections follow, so the record is patched afterwards.
        size_t start = out_.size();
        r.number = inRegister ? kTryCatchInRegister : 0;
        encodeRecord(r, out_);
        int flags = r.number;
        // The try, catch and finally sizes sit at offsets 4, 6 and 8 and the flags byte at offset
        // 3. A section that is absent keeps the size encodeRecord wrote for it.
        bracedBody(start, 4);
        if (isIdent("catch")) {
            next();
            flags |= kTryHasCatch;
            bracedBody(start, 6);
        }
        if (isIdent("finally")) {
            next();
            flags |= kTryHasFinally;
            bracedBody(start, 8);
        }
        if (explicitFlags >= 0) {
            // Explicit flags replace the derived ones, but they must agree on the
            // catch-in-register bit, which was already settled by how the target was written.
            if ((explicitFlags & kTryCatchInRegister) != (flags & kTryCatchInRegister)) {
                return fail("flags disagree with the catch target");
            }
            flags = explicitFlags;
        }
        // Only the low byte of the flags is written.
        out_[start + 3] = static_cast<uint8_t>(flags);
    }

    // Runs once after parsing. Labels are global, so a branch may reach a label in any body. The
    // first unknown or out-of-range label stops the loop and reports the line of its branch.
    void resolveFixups() {
        for (const Fixup& f : fixups_) {
            auto it = labels_.find(f.label);
            if (it == labels_.end()) {
                ok_ = false;
                error_ = "unknown label " + f.label;
                errorLine_ = f.line;
                return;
            }
            // The offset is the label position minus the record's end: a label at 4 and a branch
            // ending at 20 give -16, written as 0xF0, 0xFF.
            int64_t offset = static_cast<int64_t>(it->second) - static_cast<int64_t>(f.recordEnd);
            if (offset < -32768 || offset > 32767) {
                ok_ = false;
                error_ = "label " + f.label + " is out of branch range";
                errorLine_ = f.line;
                return;
            }
            out_[f.operandAt] = static_cast<uint8_t>(offset);
            out_[f.operandAt + 1] = static_cast<uint8_t>(offset >> 8);
        }
    }

    std::vector<Token> tokens_;
    size_t pos_ = 0;
    std::vector<uint8_t> out_;
    // Maps each label name to its output offset. It uses plain string ordering, so labels are
    // case-sensitive, unlike macros and register names.
    std::map<std::string, size_t> labels_;
    std::vector<Fixup> fixups_;
    // Register names by scope: the text's, then one per braced body being assembled.
    std::vector<std::map<std::string, int, NoCaseLess>> registerNames_{1};
    // Cleared by fail on the first error and checked by every parsing loop.
    bool ok_ = true;
    std::string error_;
    int errorLine_ = 0;
};

}  // namespace

// Each pass writes its error and line into result and stops the chain at the first failure. Macros
// are fully expanded before assembly, so the assembler never sees a definition.
AssembleResult assembleActions(std::string_view text) {
    std::vector<Token> tokens;
    std::vector<Token> expanded;
    AssembleResult result;
    if (!Tokenizer(text).run(tokens, result.error, result.line)) return result;
    if (!MacroExpander().run(tokens, expanded, result.error, result.line)) return result;
    return Assembler(std::move(expanded)).run();
}

// Joins the texts with a newline between each, so every text starts on a fresh line, and assembles
// them as one. Macros, labels and top-level register names from one text are therefore visible in
// later ones.
AssembleResult assembleSources(const std::vector<SourceText>& sources) {
    std::string joined;
    std::vector<int> firstLines;  // of each text within the joined one
    int line = 1;
    for (const SourceText& source : sources) {
        if (!firstLines.empty()) {
            joined += '\n';
            ++line;
        }
        firstLines.push_back(line);
        joined += source.text;
        line += static_cast<int>(std::count(source.text.begin(), source.text.end(), '\n'));
    }
    AssembleResult result = assembleActions(joined);
    // Success, or an empty list of texts, needs no mapping; source is set only on failure.
    if (result.ok || sources.empty()) return result;
    size_t index = std::upper_bound(firstLines.begin(), firstLines.end(), result.line) - firstLines.begin();
    index = index > 0 ? index - 1 : 0;
    result.source = sources[index].name;
    result.line -= firstLines[index] - 1;
    return result;
}

}  // namespace vexa::tools
