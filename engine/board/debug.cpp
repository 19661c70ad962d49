// The engine's debug text: DebugPrint and the printers that format into it.
#include "engine/board/debug.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Diagnostic text leaves here in many small pieces: DebugPrint formats each one and hands it to a
// single shared sink function with its context pointer, and with no sink set it returns before
// formatting. SetDebugSink swaps that pair, and DebugCapture borrows it for its own lifetime,
// appending every piece to a string. The printers build on each other, from names and numbers up
// to squares, moves and whole positions, the last in a Japanese layout and in a tagged one. They
// return no text, so a caller who wants a string holds a DebugCapture around the call.
DebugSinkFn g_sink = nullptr;
void* g_sink_context = nullptr;

const char* const FileDigits[10] = {"０", "１", "２", "３", "４", "５", "６", "７", "８", "９"};
const char* const KanjiNumerals[10] = {"〇", "一", "二", "三", "四", "五", "六", "七", "八", "九"};

// Strips only the owner, so promoted pieces keep names of their own; an empty or unknown code
// gives the dot.
const char* KomaName(int code) {
    switch (KomaNoOwner(code)) {
    case KomaHISHA: return "飛";
    case KomaKAKU: return "角";
    case KomaKIN: return "金";
    case KomaGIN: return "銀";
    case KomaKEI: return "桂";
    case KomaKYOU: return "香";
    case KomaFU: return "歩";
    case KomaOU: return "玉";
    case KomaRYU: return "龍";
    case KomaUMA: return "馬";
    case KomaNARIGIN: return "全";
    case KomaNARIKEI: return "圭";
    case KomaNARIKYOU: return "杏";
    case KomaTOKIN: return "と";
    default: return "・";
    }
}

// Three-character tokens of the tagged dump; lower case for gote.
const char* Token(int code) {
    static const char* const SenteTokens[KomaTableRows] = {"-- ", "HI ", "KA ", "KI ", "GI ", "KE ", "KY ", "FU ",
                                                           "OU ", "-- ", "-- ", "-- ", "-- ", "-- ", "-- ", "-- ",
                                                           "-- ", "RY ", "UM ", "-- ", "GI*", "KE*", "KY*", "TO "};
    static const char* const GoteTokens[KomaTableRows] = {"-- ", "hi ", "ka ", "ki ", "gi ", "ke ", "ky ", "fu ",
                                                          "ou ", "-- ", "-- ", "-- ", "-- ", "-- ", "-- ", "-- ",
                                                          "-- ", "ry ", "um ", "-- ", "gi*", "ke*", "ky*", "to "};
    // Both tables share this row index, so the owner has to be tested separately when the token is
    // picked.
    const int c = KomaTableRow(code);
    if (c >= KomaTableRows) return "-- ";
    return (code & KomaGOTE) ? GoteTokens[c] : SenteTokens[c];
}

void PrintHand(const Kyokumen& k, int side) {
    bool any = false;
    for (int kind = 1; kind <= 7; ++kind) {
        // Empty kinds are skipped and a single piece gets no number: one gold and three pawns
        // print as "金 歩三".
        const int n = k.mochigoma[side][kind];
        if (!n) continue;
        DebugPrint("%s%s", any ? " " : "", KomaName(kind));
        if (n > 1) PrintKanjiNumber(n);
        any = true;
    }
    DebugPrint("%s\n", any ? "" : "なし");
}

// Unlike PrintHand this writes all seven kinds, zeros included, so the line has the same fields in
// every position.
void PrintHandTagged(const Kyokumen& k, int side) {
    for (int kind = 1; kind <= 7; ++kind)
        DebugPrint(" %s%d", Token(kind | KomaOwnerBit(side)), k.mochigoma[side][kind]);
}

}  // namespace

int DebugPrint(const char* format, ...) {
    if (!g_sink) return 0;
    va_list args;
    va_start(args, format);
    char small[512];
    // A va_list can be read only once, so the first attempt uses a copy and args stays unread for
    // the second.
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    // n leaves out the terminating zero: 511 characters still fit the small buffer, 512 take the
    // allocated one. A negative n is a formatting error and sends nothing.
    if (n >= 0 && static_cast<size_t>(n) < sizeof small) {
        g_sink(g_sink_context, small);
    } else if (n >= 0) {
        std::vector<char> big(static_cast<size_t>(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, args);
        g_sink(g_sink_context, big.data());
    }
    va_end(args);
    return 0;
}

void SetDebugSink(DebugSinkFn sink, void* context) {
    g_sink = sink;
    g_sink_context = context;
}

// The old pair is saved before it is replaced. Captures may nest if they end in reverse order; the
// inner one takes the text and the outer one sees none of it.
DebugCapture::DebugCapture() : saved_sink_(g_sink), saved_context_(g_sink_context) {
    SetDebugSink(&DebugCapture::Sink, this);
}

DebugCapture::~DebugCapture() { SetDebugSink(saved_sink_, saved_context_); }

void DebugCapture::Sink(void* context, const char* text) { static_cast<DebugCapture*>(context)->text_ += text; }

void PrintFileNumber(int x) { DebugPrint("%s", (x >= 0 && x <= 9) ? FileDigits[x] : "？"); }

void PrintKanjiNumber(int n) {
    if (n <= 0) {
        DebugPrint("--");
    } else if (n < 10) {
        DebugPrint("%s", KanjiNumerals[n]);
    } else if (n < 100) {
        // The tens digit is left out below 20 and the units digit when it is zero: 10 gives 十, 18
        // gives 十八, 20 gives 二十.
        DebugPrint("%s十%s", n >= 20 ? KanjiNumerals[n / 10] : "", n % 10 ? KanjiNumerals[n % 10] : "");
    } else {
        DebugPrint("%d", n);
    }
}

void PrintKomaName(int code) { DebugPrint("%s", KomaName(code)); }

void PrintSquareKoma(int x, int y, int code) {
    DebugPrint("%s", (code & KomaSENTE) ? "▲" : "△");
    PrintFileNumber(x);
    PrintKanjiNumber(y);
    PrintKomaName(code);
}

void PrintSashite(const Sashite& s) {
    // A pass is told only by from_x, so it is handled before any coordinate is printed.
    if (s.from_x == SashitePassX) {
        DebugPrint("%sパス", (s.my_koma & KomaSENTE) ? "▲" : "△");
        return;
    }
    // my_koma is the code before promotion, so a promoting move shows the old name followed by 成.
    // A plain pawn move from 7,7 to 7,6 reads ▲７六歩(77).
    PrintSquareKoma(s.to_x, s.to_y, s.my_koma);
    if (s.promote) DebugPrint("成");
    if (s.from_x == 0)
        DebugPrint("打");
    else
        DebugPrint("(%d%d)", s.from_x, s.from_y);
}

void PrintSashiteLine(const Sashite& s) {
    PrintSashite(s);
    DebugPrint("\n");
}

void PrintKyokumen(const Kyokumen& k) {
    DebugPrint("%s", k.teban == 0 ? "[先手番]\n" : "[後手番]\n");
    DebugPrint("後手の持駒：");
    PrintHand(k, 1);
    DebugPrint("  ９ ８ ７ ６ ５ ４ ３ ２ １\n");
    for (int y = 1; y <= 9; ++y) {
        for (int x = 9; x >= 1; --x) {
            const int code = k.CodeAt(x, y);
            if (!code)
                DebugPrint(" 　");
            else
                DebugPrint("%s%s", (code & KomaGOTE) ? "v" : " ", KomaName(code));
        }
        PrintKanjiNumber(y);
        DebugPrint("\n");
    }
    DebugPrint("先手の持駒：");
    PrintHand(k, 0);
}

void PrintBanTagged(const Kyokumen& k) {
    for (int y = 1; y <= 9; ++y) {
        for (int x = 9; x >= 1; --x) DebugPrint(" %s", Token(k.CodeAt(x, y)));
        DebugPrint("\n");
    }
}

void PrintKyokumenTagged(const Kyokumen& k) {
    DebugPrint("<teban>%s</teban>\n", k.teban == 0 ? "sente" : "gote");
    DebugPrint("<mochi-gote>");
    PrintHandTagged(k, 1);
    DebugPrint("</mochi-gote>\n");
    DebugPrint("<ban>\n");
    PrintBanTagged(k);
    DebugPrint("</ban>\n");
    DebugPrint("<mochi-sente>");
    PrintHandTagged(k, 0);
    DebugPrint("</mochi-sente>\n");
}
