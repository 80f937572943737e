/*
 * Turns a string with optional style tags into a texture and draws it aligned inside the node's
 * rect. Draw builds a cache key from whatever changes the pixels; the callback it passes for that
 * key runs ParseRich to get styled runs, DoLayout to break them into measured lines, and
 * RenderLayout to paint shadow, outline and fill. PreferredSize and FittedFontSize run the same
 * parse and layout at scale 1 without painting. All of them share one FontLibrary, which opens
 * fonts on demand and keeps them. Layout works in pixels, y down, and Draw converts back to node
 * units, y up.
 */
#include "engine/Text.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace engine {
namespace {

// ---------------------------------------------------------------- fonts

// The game's face first (a copy under the resources' Fonts/ folder wins over the system one), then a
// wide-coverage face for characters the first one lacks.
class FontLibrary {
public:
    // Built on the first call, so SDL_ttf starts and font files are read when text is first laid
    // out. The resource root is read once at that moment; setting it later does not change the
    // search.
    static FontLibrary& Get() {
        static FontLibrary lib;
        return lib;
    }
    // False when no font file could be loaded. DoLayout then returns a single empty line of zero
    // size, and RenderLayout makes no surface from it.
    bool Ready() const { return !files_.empty(); }
    int FileCount() const { return int(files_.size()); }

    // Returns a font that the library owns and callers must not close, or null for a bad index or
    // a failed open. The outline is part of the key because it is a setting on the TTF_Font
    // itself, so plain and outlined glyphs need separate objects.
    TTF_Font* Font(int file, int px, int outline, int style) {
        if (file < 0 || file >= int(files_.size())) return nullptr;
        // Clamped before the key is made, so requests for 600 and 512 pixels share one entry.
        px = std::clamp(px, 1, 512);
        auto key = std::make_tuple(file, px, outline, style);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        const std::string& bytes = files_[size_t(file)];
        // SDL_RWFromConstMem does not copy, so the string in files_ must stay unchanged while the
        // font is open. The 1 makes SDL_ttf free the RWops along with the font.
        TTF_Font* f = TTF_OpenFontRW(SDL_RWFromConstMem(bytes.data(), int(bytes.size())), 1, px);
        if (f) {
            TTF_SetFontStyle(f, style);
            if (outline > 0) TTF_SetFontOutline(f, outline);
            TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
        } else {
            LogWarning(std::string("text: cannot open font: ") + TTF_GetError());
        }
        // A failed open is stored as null too, so the same request is neither retried nor logged
        // again.
        return fonts_[key] = f;
    }

    // The body runs before the members are destroyed, so the fonts close while the bytes they read
    // from still exist.
    ~FontLibrary() {
        for (auto& [key, f] : fonts_)
            if (f) TTF_CloseFont(f);
    }

private:
    FontLibrary() {
        // On failure files_ stays empty, which is what Ready() reports.
        if (!TTF_WasInit() && TTF_Init() != 0) {
            LogError(std::string("text: cannot start the font engine: ") + TTF_GetError());
            return;
        }
        namespace fs = std::filesystem;
        std::vector<fs::path> primary, fallback;
        if (const char* env = std::getenv("PELLORIA_FONT"); env && *env) primary.emplace_back(env);
        std::error_code ec;
        fs::path res = Resources::Instance().Root();
        if (!res.empty()) primary.push_back(res / "Fonts" / "Comfortaa-Bold.ttf");
        primary.emplace_back("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf");
        fallback.emplace_back("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
        fallback.emplace_back("/usr/share/fonts/truetype/freefont/FreeSansBold.ttf");
        // Each list adds at most one file, the first that exists and is not empty. Index 0 is
        // therefore the primary face, or the fallback when no primary was found; index 1 exists
        // only when both were.
        for (auto* list : {&primary, &fallback})
            for (auto& p : *list) {
                // The error_code overload returns false for an unreadable path instead of
                // throwing.
                if (!fs::is_regular_file(p, ec)) continue;
                std::ifstream in(p, std::ios::binary);
                std::stringstream ss;
                ss << in.rdbuf();
                if (ss.str().empty()) continue;
                files_.push_back(ss.str());
                break;
            }
        if (files_.empty()) LogError("text: no font found (install fonts-comfortaa or fonts-dejavu-core)");
    }
    std::vector<std::string> files_;  // font file bytes (the fonts read from them lazily)
    std::map<std::tuple<int, int, int, int>, TTF_Font*> fonts_;
};

// ---------------------------------------------------------------- rich text

bool NamedColor(const std::string& name, Color& out) {
    static const std::map<std::string, const char*> names = {
        {"aqua", "00ffff"},      {"black", "000000"},   {"blue", "0000ff"},      {"brown", "a52a2a"},
        {"cyan", "00ffff"},      {"darkblue", "0000a0"}, {"fuchsia", "ff00ff"},  {"green", "008000"},
        {"grey", "808080"},      {"gray", "808080"},    {"lightblue", "add8e6"}, {"lime", "00ff00"},
        {"magenta", "ff00ff"},   {"maroon", "800000"},  {"navy", "000080"},      {"olive", "808000"},
        {"orange", "ffa500"},    {"purple", "800080"},  {"red", "ff0000"},       {"silver", "c0c0c0"},
        {"teal", "008080"},      {"white", "ffffff"},   {"yellow", "ffff00"},
    };
    std::string lower = name;
    // The cast matters: tolower is undefined for negative values, which a plain char can hold for
    // non-ASCII bytes.
    for (auto& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    auto it = names.find(lower);
    return it != names.end() && Color::TryParseHtml(it->second, out);
}

// Strips one pair of matching quotes: "red" in either kind becomes red, while mismatched quotes or
// a single quote character are left as they are.
std::string Unquote(std::string v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    return v;
}

// Style stacks while reading tags.
struct StyleState {
    // The innermost open tag's value is at the back; an empty stack means the Text's own colour or
    // size applies.
    std::vector<Color> colors;
    std::vector<float> sizes;
    // Counters rather than flags, so in <b><b>x</b>y</b> the y is still bold.
    int bold = 0, italic = 0;
};

// Reads one tag body (without '<' '>'); false when it is not a tag we understand in this state.
bool ApplyTag(const std::string& tag, StyleState& st) {
    // The state changes only once a tag has been fully accepted, so a false return leaves st as it
    // was and ParseRich can show the tag as ordinary text. Tag names are case-sensitive, unlike
    // colour names.
    if (tag.rfind("color=", 0) == 0) {
        std::string v = Unquote(tag.substr(6));
        Color c;
        // The condition groups as (not empty and starts with '#'), so an empty value goes to
        // NamedColor and is rejected there.
        if (!v.empty() && v[0] == '#' ? Color::TryParseHtml(v.c_str(), c) : NamedColor(v, c)) {
            st.colors.push_back(c);
            return true;
        }
        return false;
    }
    if (tag == "/color") {
        // A closing tag with nothing open is refused and stays visible. Colours, sizes, bold and
        // italic are tracked apart, so tags of different kinds may overlap without nesting.
        if (st.colors.empty()) return false;
        st.colors.pop_back();
        return true;
    }
    if (tag.rfind("size=", 0) == 0) {
        std::string v = Unquote(tag.substr(5));
        // "24px" becomes "24". A bare "px" is too short to be trimmed and fails the number check
        // below.
        if (v.size() > 2 && v.compare(v.size() - 2, 2, "px") == 0) v.resize(v.size() - 2);
        char* end = nullptr;
        float n = std::strtof(v.c_str(), &end);
        // The end pointer must reach the end of the string, so "24abc" is refused. Writing !(n >
        // 0) instead of n <= 0 also refuses NaN.
        if (v.empty() || end != v.c_str() + v.size() || !(n > 0) || n > 1000) return false;
        st.sizes.push_back(n);
        return true;
    }
    if (tag == "/size") {
        if (st.sizes.empty()) return false;
        st.sizes.pop_back();
        return true;
    }
    if (tag == "b") return ++st.bold, true;
    if (tag == "/b") return st.bold > 0 ? (--st.bold, true) : false;
    if (tag == "i") return ++st.italic, true;
    if (tag == "/i") return st.italic > 0 ? (--st.italic, true) : false;
    return false;
}

// ---------------------------------------------------------------- layout

struct Params {
    // Not yet scaled: DoLayout multiplies it by its scale argument, whereas wrapWidth and outline
    // arrive already in pixels.
    float fontSize = 28;
    Color color;
    float wrapWidth = 0;  // pixels; 0 = no wrapping
    float lineSpacing = 1;
    bool bold = false;
    int outline = 0;      // pixels
    int align = 0;        // 0 left, 1 centre, 2 right
};

// A stretch of text on one line with a single font, size, style and colour, drawn in one call. px
// is already scaled, file is a FontLibrary index, and x counts from the line's left edge.
struct Piece {
    std::string s;
    int file = 0, px = 0, style = 0;
    SDL_Color color{255, 255, 255, 255};
    int x = 0, w = 0;
    bool blank = true;  // only spaces: measured, not drawn
};

// Metrics are the largest among the line's pieces. descent is kept positive, and skip is the step
// to the next line before lineSpacing is applied.
struct Line {
    std::vector<Piece> pieces;
    int width = 0;
    int ascent = 0, descent = 0, skip = 0;
};

struct Layout {
    std::vector<Line> lines;
    int width = 0, height = 0;
};

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed bytes come back as themselves.
uint32_t NextCodepoint(const std::string& s, size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    // The lead byte gives the length: 0xE2 is 1110 0010 in binary, so three bytes. The bytes E2 82
    // AC then build 0x2, 0x82 and finally 0x20AC.
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string is read as a single byte, so the loop below
    // cannot run past the end and i still advances.
    if (i + size_t(len) > s.size()) len = 1;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    i += size_t(len);
    return cp;
}

// Measured with the outline-free font even for outlined text. The outline therefore never moves a
// line break; RenderLayout adds its room as padding instead.
int MeasureWidth(const Piece& p) {
    TTF_Font* f = FontLibrary::Get().Font(p.file, p.px, 0, p.style);
    int w = 0, h = 0;
    if (f && !p.s.empty()) TTF_SizeUTF8(f, p.s.c_str(), &w, &h);
    return w;
}

// Works in three stages: split the runs into word, space and break tokens, place the tokens on
// lines, then compute line metrics and the total size. The result holds at least one line, even
// for empty input.
Layout DoLayout(const std::vector<RichRun>& runs, const Params& prm, float scale) {
    Layout out;
    auto& lib = FontLibrary::Get();
    out.lines.emplace_back();
    if (!lib.Ready()) return out;

    // Tokens: words (split further where the font changes), spaces and line breaks.
    struct Token {
        enum Kind { Word, Space, Break } kind;
        Piece piece;
    };
    std::vector<Token> tokens;
    int basePx = std::max(1, int(std::lround(prm.fontSize * scale)));
    for (auto& run : runs) {
        int px = run.size > 0 ? std::max(1, int(std::lround(run.size * scale))) : basePx;
        // Bold from the Text and from tags is combined, so a tag can add bold to a run but not
        // remove it.
        int style = (prm.bold || run.bold ? TTF_STYLE_BOLD : 0) | (run.italic ? TTF_STYLE_ITALIC : 0);
        // Run colours are baked; the Text's own colour too, without its alpha (applied when drawn).
        Color c = run.hasColor ? run.color : Color{prm.color.r, prm.color.g, prm.color.b, 1};
        SDL_Color col{c.R8(), c.G8(), c.B8(), c.A8()};
        TTF_Font* primary = lib.Font(0, px, 0, style);
        size_t i = 0;
        while (i < run.text.size()) {
            size_t start = i;
            uint32_t cp = NextCodepoint(run.text, i);
            if (cp == '\r') continue;  // "\r\n" line ends break once
            Token::Kind kind = cp == '\n' ? Token::Break : cp == ' ' || cp == '\t' ? Token::Space : Token::Word;
            int file = 0;
            // Only words are tested for the fallback face; spaces stay in the first font. File 1
            // is not tested in turn, so a character that neither face has is taken from it.
            if (kind == Token::Word && lib.FileCount() > 1 && primary && !TTF_GlyphIsProvided32(primary, cp)) file = 1;
            std::string chunk = cp == '\t' ? std::string(" ") : run.text.substr(start, i - start);
            if (kind != Token::Break && !tokens.empty()) {
                Token& last = tokens.back();
                // Grows the previous token while kind and look match, so a plain word is one token
                // rather than one per character. Breaks are excluded, which makes two newlines in
                // a row give a blank line.
                if (last.kind == kind && last.piece.file == file && last.piece.px == px && last.piece.style == style &&
                    std::memcmp(&last.piece.color, &col, sizeof col) == 0) {
                    last.piece.s += chunk;
                    continue;
                }
            }
            Token t{kind, {}};
            t.piece.s = kind == Token::Break ? std::string() : chunk;
            t.piece.file = file;
            t.piece.px = px;
            t.piece.style = style;
            t.piece.color = col;
            t.piece.blank = kind != Token::Word;
            tokens.push_back(std::move(t));
        }
    }

    // Places a piece at the line's end, or joins it to the last piece when both look the same, so
    // "Play now" in one style ends up as a single piece drawn at once.
    auto addPiece = [](Line& line, Piece p) {
        p.w = MeasureWidth(p);
        if (!line.pieces.empty()) {
            Piece& last = line.pieces.back();
            if (last.file == p.file && last.px == p.px && last.style == p.style &&
                std::memcmp(&last.color, &p.color, sizeof p.color) == 0) {
                last.s += p.s;
                last.blank = last.blank && p.blank;
                // The joined string is measured afresh because kerning can make it differ from the
                // sum of its parts. The line width is then rebuilt from last.x, since adding p.w
                // would keep the old widths.
                line.width = last.x + (last.w = MeasureWidth(last));
                return;
            }
        }
        p.x = line.width;
        line.width += p.w;
        line.pieces.push_back(std::move(p));
    };

    // Spaces wait here until the next word shows whether they sit between words on a line or
    // vanish at a wrap.
    std::vector<Piece> pendingSpaces;
    for (size_t i = 0; i < tokens.size();) {
        Token& t = tokens[i];
        if (t.kind == Token::Break) {
            out.lines.emplace_back();
            // Spaces typed just before a line break are dropped, so they do not shift centred or
            // right-aligned lines.
            pendingSpaces.clear();
            ++i;
            continue;
        }
        if (t.kind == Token::Space) {
            pendingSpaces.push_back(t.piece);
            ++i;
            continue;
        }
        // A word: consecutive word tokens (style changes inside a word do not allow a break).
        size_t j = i;
        int wordW = 0;
        while (j < tokens.size() && tokens[j].kind == Token::Word) wordW += MeasureWidth(tokens[j].piece), ++j;
        int spaceW = 0;
        for (auto& s : pendingSpaces) spaceW += MeasureWidth(s);
        Line& line = out.lines.back();
        // With a wrap width of 200, a line of 150, a space of 8 and a word of 50 make 208, so the
        // word moves down; a word of 42 gives exactly 200 and stays. The half pixel absorbs
        // rounding. A line without pieces always takes the word, so one wider than the box
        // overflows on its own line.
        if (prm.wrapWidth > 0 && !line.pieces.empty() && line.width + spaceW + wordW > prm.wrapWidth + 0.5f) {
            out.lines.emplace_back();
        } else {
            for (auto& s : pendingSpaces) addPiece(line, s);
        }
        pendingSpaces.clear();
        // Uses out.lines.back() because the emplace_back above may have moved the lines and left
        // the reference named line dangling.
        for (size_t k = i; k < j; ++k) addPiece(out.lines.back(), tokens[k].piece);
        i = j;
    }
    // Trailing spaces on the last line count (they are typed); wrapped lines drop them.
    for (auto& s : pendingSpaces) addPiece(out.lines.back(), s);

    // Line metrics.
    TTF_Font* base = lib.Font(0, basePx, 0, prm.bold ? TTF_STYLE_BOLD : 0);
    for (auto& line : out.lines) {
        // A blank line has no piece to take metrics from, so it gets the height of the Text's own
        // font.
        if (line.pieces.empty() && base) {
            line.ascent = TTF_FontAscent(base);
            // SDL_ttf reports the descent as a negative number, hence the sign change here and
            // below.
            line.descent = -TTF_FontDescent(base);
            line.skip = TTF_FontLineSkip(base);
        }
        for (auto& p : line.pieces) {
            TTF_Font* f = lib.Font(p.file, p.px, 0, p.style);
            if (!f) continue;
            line.ascent = std::max(line.ascent, TTF_FontAscent(f));
            line.descent = std::max(line.descent, -TTF_FontDescent(f));
            line.skip = std::max(line.skip, TTF_FontLineSkip(f));
        }
        out.width = std::max(out.width, line.width);
    }
    for (size_t i = 0; i < out.lines.size(); ++i) {
        const Line& l = out.lines[i];
        bool lastLine = i + 1 == out.lines.size();
        // Every line but the last counts its spaced skip; the last counts only its glyph height.
        // With skip 34, ascent 26, descent 8 and spacing 1.5, two lines give 51 + 34 = 85.
        // RenderLayout rounds its line step the same way, and the two must stay in agreement.
        out.height += lastLine ? l.ascent + l.descent : int(std::lround(l.skip * prm.lineSpacing));
    }
    return out;
}

// Straight-alpha "over" of src onto dst (both ARGB8888), so glyph edges keep their colour.
void BlendOver(SDL_Surface* dst, SDL_Surface* src, int dx, int dy) {
    SDL_Surface* conv = src->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? src
                            : SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!conv) return;
    SDL_LockSurface(conv);
    for (int y = 0; y < conv->h; ++y) {
        int ty = dy + y;
        if (ty < 0 || ty >= dst->h) continue;
        auto* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
        auto* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst->pixels) + ty * dst->pitch);
        for (int x = 0; x < conv->w; ++x) {
            int tx = dx + x;
            if (tx < 0 || tx >= dst->w) continue;
            uint32_t sp = s[x];
            uint32_t sa = sp >> 24;
            if (!sa) continue;
            uint32_t dp = d[tx];
            uint32_t da = dp >> 24;
            // An opaque source hides what is below and an empty destination has nothing to mix, so
            // the pixel is copied as it is.
            if (sa == 255 || !da) {
                d[tx] = sp;
                continue;
            }
            // For a source alpha of 128 over an opaque pixel, dw is 127 and oa is 255. A channel
            // of 255 over 0 then gives 255 * 128 / 255 = 128. oa is at least 1 here because a
            // source alpha of 0 was skipped.
            uint32_t dw = da * (255 - sa) / 255;  // what of dst shows through
            uint32_t oa = sa + dw;
            auto ch = [&](int shift) {
                uint32_t sc = (sp >> shift) & 0xFF, dc = (dp >> shift) & 0xFF;
                return ((sc * sa + dc * dw) / oa) << shift;
            };
            d[tx] = (oa << 24) | ch(16) | ch(8) | ch(0);
        }
    }
    SDL_UnlockSurface(conv);
    // Frees only the converted copy; src still belongs to the caller.
    if (conv != src) SDL_FreeSurface(conv);
}

// An alpha of 0 turns the outline or shadow off.
struct Extras {
    SDL_Color outline{0, 0, 0, 0};
    SDL_Color shadow{0, 0, 0, 0};
    int sx = 0, sy = 0;  // shadow offset, pixels, y down
};

// The laid-out text as one surface; pad* are the pixels added around the text box.
SDL_Surface* RenderLayout(const Layout& lay, const Params& prm, const Extras& ex, int& padL, int& padT) {
    int o = prm.outline;
    // Padding grows only on the side the shadow falls. With an outline of 2 and sx of 3, the left
    // gets 2 and the right 5; with sx of -3 it is the other way round.
    padL = o + std::max(0, -ex.sx);
    padT = o + std::max(0, -ex.sy);
    int padR = o + std::max(0, ex.sx), padB = o + std::max(0, ex.sy);
    int w = lay.width + padL + padR, h = lay.height + padT + padB;
    // Text that measures to nothing, such as a lone line break, gives null, so callers must expect
    // no surface. The caller owns any surface returned.
    if (lay.width <= 0 || lay.height <= 0) return nullptr;
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    SDL_FillRect(out, nullptr, 0);
    auto& lib = FontLibrary::Get();
    // Passes: shadow, outline, fill.
    for (int pass = 0; pass < 3; ++pass) {
        // Each pass covers all lines before the next begins, so no shadow or outline lands on top
        // of a neighbouring glyph's fill. A shadow with no offset is skipped, as the text would
        // lie right over it.
        if (pass == 0 && (ex.shadow.a == 0 || (ex.sx == 0 && ex.sy == 0))) continue;
        if (pass == 1 && (o == 0 || ex.outline.a == 0)) continue;
        int top = padT;
        for (size_t li = 0; li < lay.lines.size(); ++li) {
            const Line& line = lay.lines[li];
            // Lines align within the widest line, not the node's rect: in a layout 200 wide, a
            // centred line of 120 starts at 40. Draw places the whole block in the rect.
            int lineX = padL + (prm.align == 1 ? (lay.width - line.width) / 2 : prm.align == 2 ? lay.width - line.width : 0);
            int baseline = top + line.ascent;
            for (auto& p : line.pieces) {
                if (p.blank) continue;
                // When an outline is drawn, the shadow uses the thick glyphs as well, so it
                // matches the full outlined shape.
                bool thick = pass == 1 || (pass == 0 && o > 0 && ex.outline.a > 0);
                TTF_Font* f = lib.Font(p.file, p.px, thick ? o : 0, p.style);
                TTF_Font* plain = lib.Font(p.file, p.px, 0, p.style);
                if (!f || !plain) continue;
                SDL_Color col = pass == 0 ? ex.shadow : pass == 1 ? ex.outline : p.color;
                SDL_Surface* g = TTF_RenderUTF8_Blended(f, p.s.c_str(), col);
                if (!g) continue;
                int x = lineX + p.x - (thick ? o : 0);
                // Subtracting each piece's own ascent puts different sizes on a shared baseline.
                // The ascent comes from the plain font, and o is taken off separately for the
                // margin around outlined glyphs.
                int y = baseline - TTF_FontAscent(plain) - (thick ? o : 0);
                if (pass == 0) x += ex.sx, y += ex.sy;
                BlendOver(out, g, x, y);
                SDL_FreeSurface(g);
            }
            top += int(std::lround(line.skip * prm.lineSpacing));
        }
    }
    return out;
}

// TextAnchor values run row by row, three to a row: 5, MiddleRight, gives column 2 and row 1.
int HorizontalAlign(TextAnchor a) { return int(a) % 3; }
int VerticalAlign(TextAnchor a) { return int(a) / 3; }

}  // namespace

// ---------------------------------------------------------------- Text

std::vector<RichRun> Text::ParseRich(const std::string& s, bool rich) {
    std::vector<RichRun> runs;
    StyleState st;
    // Snapshot of the innermost open styles. A size of 0 and hasColor false tell DoLayout to use
    // the Text's own settings.
    auto current = [&] {
        RichRun r;
        r.hasColor = !st.colors.empty();
        if (r.hasColor) r.color = st.colors.back();
        r.size = st.sizes.empty() ? 0.f : st.sizes.back();
        r.bold = st.bold > 0;
        r.italic = st.italic > 0;
        return r;
    };
    // Adds to the last run when the style has not changed. In a<x>b the unknown tag splits the
    // scan into "a" and "<x>b", yet the result is one run.
    auto append = [&](std::string_view chunk) {
        RichRun r = current();
        if (!runs.empty()) {
            RichRun& last = runs.back();
            if (last.hasColor == r.hasColor && (!r.hasColor || last.color == r.color) && last.size == r.size &&
                last.bold == r.bold && last.italic == r.italic) {
                last.text += chunk;
                return;
            }
        }
        r.text = std::string(chunk);
        runs.push_back(std::move(r));
    };
    size_t i = 0;
    while (i < s.size()) {
        if (rich && s[i] == '<') {
            size_t close = s.find('>', i + 1);
            size_t nextOpen = s.find('<', i + 1);
            // A tag must close before another '<' appears, so in "1 < 2 <b>x</b>" the first '<' is
            // plain text and the <b> still works.
            if (close != std::string::npos && (nextOpen == std::string::npos || nextOpen > close) &&
                ApplyTag(s.substr(i + 1, close - i - 1), st)) {
                i = close + 1;
                continue;
            }
        }
        // Searching from i + 1 steps over a '<' that was refused as a tag, which guarantees
        // progress.
        size_t next = rich ? s.find('<', i + 1) : std::string::npos;
        if (next == std::string::npos) next = s.size();
        append(std::string_view(s).substr(i, next - i));
        i = next;
    }
    return runs;
}

// Removes only the tags ParseRich accepts; unknown or unmatched ones stay, just as they do on
// screen.
std::string Text::StripTags(const std::string& s) {
    std::string out;
    for (auto& r : ParseRich(s, true)) out += r.text;
    return out;
}

std::string Text::PlainText() const {
    if (!richText) return text;
    return StripTags(text);
}

void Text::Describe(ComponentType<Text>& t) {
    t.Field("text", &Text::text);
    t.Field("fontSize", &Text::fontSize);
    t.Field("color", &Text::color);
    t.Field("wrap", &Text::wrap);
    t.Field("lineSpacing", &Text::lineSpacing);
    t.Field("bold", &Text::bold);
    t.Field("richText", &Text::richText);
    t.Field("outlineColor", &Text::outlineColor);
    t.Field("outlineWidth", &Text::outlineWidth);
    t.Field("shadowColor", &Text::shadowColor);
    t.Field("shadowOffset", &Text::shadowOffset);
    t.Field("raycastTarget", &Text::raycastTarget);
    t.Field("minFontSize", &Text::minFontSize);
    // Takes either a number from 0 to 8 or a name. The names must stay in TextAnchor order,
    // because the index is cast straight to the enum. On an error the alignment is left unchanged.
    t.Custom("alignment", [](Text& tx, const Json& v, BindContext& ctx) {
        static const char* names[] = {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter",
                                      "MiddleRight", "LowerLeft", "LowerCenter", "LowerRight"};
        if (v.is_number_integer()) {
            int i = v.get<int>();
            if (i < 0 || i > 8) return ctx.Error("alignment out of range"), false;
            tx.alignment = TextAnchor(i);
            return true;
        }
        if (v.is_string())
            for (int i = 0; i < 9; ++i)
                if (v.get<std::string>() == names[i]) return tx.alignment = TextAnchor(i), true;
        return ctx.Error("unknown alignment"), false;
    });
}

// Size in node units at the full fontSize, without the shrinking of FittedFontSize and without
// room for outline or shadow. With wrap on, the height depends on the node's current width.
Vec2 Text::PreferredSize() const {
    Params prm;
    prm.fontSize = fontSize;
    prm.lineSpacing = lineSpacing;
    prm.bold = bold;
    prm.wrapWidth = wrap && node() ? node()->Size().x : 0;
    Layout lay = DoLayout(ParseRich(text, richText), prm, 1.f);
    return {float(lay.width), float(lay.height)};
}

float Text::FittedFontSize(float width) const {
    // Shrinking applies only to unwrapped text with a minimum below fontSize; otherwise the size
    // is used as set.
    if (minFontSize <= 0 || minFontSize >= fontSize || wrap || width <= 0 || text.empty()) return fontSize;
    if (fitText_ == text && fitWidth_ == width && fitFrom_ == fontSize && fitMin_ == minFontSize) return fitSize_;
    Params prm;
    prm.bold = bold;
    prm.lineSpacing = lineSpacing;
    auto runs = ParseRich(text, richText);
    // Runs with their own size tag keep that size at each trial, so they do not shrink with the
    // rest.
    auto widthAt = [&](float size) {
        prm.fontSize = size;
        return float(DoLayout(runs, prm, 1.f).width);
    };
    float size = fontSize;
    float w = widthAt(size);
    if (w > width) {
        // First guess by proportion: size 40 measuring 300 in a box of 200 gives floor(26.67) =
        // 26. The result never goes below minFontSize, so very long text can still overflow.
        size = std::max(minFontSize, std::floor(fontSize * width / w));
        // Glyph widths do not scale exactly: step down until it fits.
        while (size > minFontSize && widthAt(size) > width) size = std::max(minFontSize, size - 1);
    }
    fitText_ = text;
    fitWidth_ = width;
    fitFrom_ = fontSize;
    fitMin_ = minFontSize;
    fitSize_ = size;
    return size;
}

void Text::Draw(RenderContext& ctx) {
    if (text.empty() || !node()) return;
    // Skips all layout work when the combined opacity rounds to zero.
    if (Color{1, 1, 1, color.a * ctx.GroupAlpha()}.A8() == 0) return;
    const float scale = ctx.PixelScale();
    Rect r = node()->LocalRect();
    // Fitted in node units before scaling, so the chosen size does not depend on the screen's
    // pixel scale.
    const float drawnSize = FittedFontSize(r.w);
    Params prm;
    prm.fontSize = drawnSize;
    prm.color = color;
    // A rect with no width gives 0, which DoLayout takes as no wrapping.
    prm.wrapWidth = wrap ? std::max(0.f, r.w * scale) : 0;
    prm.lineSpacing = lineSpacing;
    prm.bold = bold;
    // At least one pixel, so a thin outline does not disappear at small scales: 0.4 becomes 1.
    prm.outline = outlineWidth > 0 && outlineColor.a > 0 ? std::max(1, int(std::lround(outlineWidth * scale))) : 0;
    prm.align = HorizontalAlign(alignment);
    Extras ex;
    ex.outline = {outlineColor.R8(), outlineColor.G8(), outlineColor.B8(), outlineColor.A8()};
    ex.shadow = {shadowColor.R8(), shadowColor.G8(), shadowColor.B8(), shadowColor.A8()};
    if (shadowColor.a > 0) {
        ex.sx = int(std::lround(shadowOffset.x * scale));
        // Offsets are given with y up while surfaces have y down, hence the minus. They stay 0 for
        // an invisible shadow, so no padding is added.
        ex.sy = int(std::lround(-shadowOffset.y * scale));
    }

    char head[200];
    // The key must hold every input that changes the pixels; a new visual setting left out here
    // would show stale textures. The colour's alpha is left out on purpose, so a fade reuses one
    // texture, and vertical alignment only moves the quad. The text goes last, so a '|' inside it
    // cannot be confused with a separator.
    std::snprintf(head, sizeof head, "text|%g|%02x%02x%02x|%g|%g|%d|%d|%d|%d|%02x%02x%02x%02x|%02x%02x%02x%02x|%d|%d|",
                  double(drawnSize * scale), color.R8(), color.G8(), color.B8(), double(prm.wrapWidth),
                  double(lineSpacing), int(bold), int(richText), prm.align, prm.outline, ex.outline.r, ex.outline.g,
                  ex.outline.b, ex.outline.a, ex.shadow.r, ex.shadow.g, ex.shadow.b, ex.shadow.a, ex.sx, ex.sy);
    std::string key = std::string(head) + text;

    TextureRef tex = ctx.CachedTexture(key, [&](std::array<int, 4>& meta) -> SDL_Surface* {
        Layout lay = DoLayout(ParseRich(text, richText), prm, scale);
        int padL = 0, padT = 0;
        SDL_Surface* s = RenderLayout(lay, prm, ex, padL, padT);
        // Padding and unpadded size travel with the texture, because Draw needs them even when it
        // did not just build it.
        meta = {padL, padT, lay.width, lay.height};
        return s;
    });
    if (!tex) return;
    auto [padL, padT, contentW, contentH] = tex.meta;

    float cw = contentW / scale, ch = contentH / scale;
    int ha = HorizontalAlign(alignment), va = VerticalAlign(alignment);
    float left = ha == 0 ? r.x : ha == 1 ? r.x + (r.w - cw) * 0.5f : r.x + r.w - cw;
    // top is the upper edge of the text with y up. In a rect of height 100 at y 0, text 40 high
    // centres with top at 70 and covers 30 to 70.
    float top = va == 0 ? r.y + r.h : va == 1 ? r.y + (r.h + ch) * 0.5f : r.y + ch;
    float tw = tex.width / scale, th = tex.height / scale;
    // Moves the quad outward by the padding, so the text itself is aligned and outline or shadow
    // may extend past the rect.
    float x0 = left - padL / scale, yTop = top + padT / scale;
    // The tint is white because the colours are already in the texture; only the Text's alpha is
    // added here.
    ctx.DrawTexture(tex, ctx.Transform(), {x0, yTop - th, tw, th}, Color{1, 1, 1, color.a});
}

PELLORIA_COMPONENT(Text);

}  // namespace engine
