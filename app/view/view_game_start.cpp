// Game start and end: the normal game and the dojo challenge prepare the game
// block and call StartGame; EndGame names the result and the winner, greets,
// and moves the user's level or dojo rank on.
#include <QDialog>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/view/view_commands.h"
#include "app/computer/comp_call.h"
#include "app/dialogs/dojo_dialog.h"
#include "app/dialogs/dojo_first_rank_dialog.h"
#include "app/dialogs/normal_game_dialog.h"
#include "app/dojo_ranks.h"
#include "app/srs2_app.h"
#include "app/srs2_doc.h"
#include "app/view/clock_replay.h"
#include "app/view/view_game_internal.h"
#include "app/view/srs2_view.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/profile.h"
#include "records/game_data.h"

namespace {

constexpr const char* ComputerName = "翠嶺将棋２";

// The level that a win at the highest selectable level unlocks last.
constexpr int TopLevel = 6;
// A game with at least this many record nodes (the head counted) is long.
constexpr int LongGameNodes = 120;
// The dojo games' computer level and book.
constexpr int DojoComputerLevel = 4;
constexpr const char* DojoBook = "r7n2";
// The first-rank dialog's preselection, "初段".
constexpr int FirstRankPreselected = FirstDanRank - CDojoFirstRankDialog::FirstListedRank;

// Greeting phrases (the voice player's phrases 0..14).
enum Phrase : int {
    PhraseOpening = 0,
    PhraseTimeUp = 9,
    PhraseMate = 10,
    PhraseDeclaredWin = 11,
};

// The runtime's generator scaled as the greetings and the side choice use it.
int R() { return std::rand() / 1019; }

void Tell(QWidget* parent, const std::string& text, unsigned icon) {
    platform::Dialogs().MessageBox(parent, text, platform::AppTitle, platform::MB_OK | icon);
}

bool HasSenteKing(const Banmen& position) {
    for (int rank = 1; rank <= 9; ++rank)
        for (int file = 1; file <= 9; ++file)
            if (position.square(file, rank) == Ou) return true;
    return false;
}

// The side names of the result message.
std::string SideName(const GameData& g, int side) {
    if (g.player[0] == g.player[1]) {
        const int code = g.position().code();
        const bool handicap = code != Hirate && code != TsumeShogi;
        if (handicap) return side == 0 ? "下手" : "上手";
        return side == 0 ? "先手" : "後手";
    }
    switch (g.player[side]) {
    case 0: return "あなた";
    case 1: return "コンピュータ";
    default: return "通信相手";
    }
}

struct ResultText {
    const char* text;
    // Who won: 0 the side to move at the end, 1 the other side, 2 sente,
    // 3 gote, -1 nobody.
    int winner;
};
constexpr int WinnerMover = 0, WinnerOther = 1, WinnerSente = 2, WinnerGote = 3, WinnerNone = -1;

ResultText ResultOf(int type) {
    switch (type) {
    case NodeToryo: return {"投了です。", WinnerOther};
    case NodeTimeUp: return {"時間切れです。", WinnerOther};
    case NodeFoulLose: return {"反則です。", WinnerOther};
    case NodeFoulWin: return {"反則です。", WinnerMover};
    case NodeLose: return {"", WinnerOther};
    case NodeTsumi: return {"詰みです。", WinnerOther};
    case NodeWin: return {"", WinnerMover};
    case NodeSennichite: return {"千日手です。", WinnerNone};
    case NodeJishogi: return {"持将棋です。", WinnerNone};
    case NodeSenteOute: return {"連続王手の千日手です。", WinnerGote};
    case NodeGoteOute: return {"連続王手の千日手です。", WinnerSente};
    case 16: return {"手数オーバーです。", WinnerOther};
    default: return {"", WinnerNone};
    }
}

int WinnerSide(int winner, int mover) {
    switch (winner) {
    case WinnerMover: return mover;
    case WinnerOther: return 1 - mover;
    case WinnerSente: return 0;
    case WinnerGote: return 1;
    default: return -1;
    }
}

}  // namespace

void CSRS2View::ClearRecordFor(int handicap) {
    auto position = std::make_unique<Banmen>();
    position->Init(handicap);
    // An empty record: the current place is the head, index 0.
    Game().ReplaceGame(std::make_unique<KifuList>(), std::move(position));
}

void CSRS2View::OnGameNormal() {
    GameData& g = Game();
    const int preselected = m_nLastLevel >= 0 && m_nLastLevel <= g.max_level ? m_nLastLevel : g.max_level;
    CNormalGameDialog dialog(g.max_level, preselected, this);
    const int side = dialog.DoModal();
    if (side != CNormalGameDialog::SenteChosen && side != CNormalGameDialog::GoteChosen) return;
    const int level = dialog.Level() >= 0 ? dialog.Level() : preselected;
    m_nLastLevel = level;

    // The old record goes only when it was saved or the user chose not to.
    if (!GetDocument()->ConfirmSaveKifu()) return;
    ControlTimer(5);  // a replay must not step the new game's position
    ClearRecordFor(Hirate);

    const int user = side, computer = 1 - side;
    g.SetName(user, g.user_name);
    g.player[user] = 0;
    g.level[user] = 0;
    g.SetName(computer, ComputerName);
    g.player[computer] = 1;
    g.level[computer] = level;
    for (ClockState& clock : g.clocks) {
        clock = ClockState{};
        clock.main_time = -1;  // no clock: the panel shows the time used
    }
    g.takeback_allowed = 1;
    g.game_start = 0;
    g.engine_strategy = g.preferred_strategy;
    SetMode(level == g.max_level ? mode_flag::LevelUpGame | ModeGame : ModeGame);
    StartGame("r7n" + std::to_string(g.book_size), 0);
}

void CSRS2View::OnGameDojo() {
    GameData& g = Game();
    TrainingTable& training = App().Training();
    std::string names[DojoCount];
    for (int d = 0; d < DojoCount; ++d) names[d] = training.DojoName(d);
    CDojoDialog dialog(names, this);
    for (int d = 0; d < DojoCount; ++d) {
        dialog.m_nRank[d] = g.dojo_rank[d];
        dialog.m_nHistory[d] = g.dojo_history[d];
    }
    dialog.m_nDojo = m_nLastDojo >= 0 ? m_nLastDojo : 0;
    const int answer = dialog.DoModal();
    // What the dialog cleared stays cleared, whatever the answer.
    for (int d = 0; d < DojoCount; ++d) {
        g.dojo_rank[d] = dialog.m_nRank[d];
        g.dojo_history[d] = dialog.m_nHistory[d];
    }
    if (answer != platform::IDOK || dialog.m_nDojo < 0 || dialog.m_nDojo >= DojoCount) return;
    const int d = dialog.m_nDojo;
    m_nLastDojo = d;

    int rank = g.dojo_rank[d];
    if (rank == -1) {
        CDojoFirstRankDialog first(this);
        first.m_strDojoName = QString::fromStdString(names[d]);
        first.m_nRank = FirstRankPreselected;
        if (first.DoModal() != platform::IDOK) return;
        rank = CDojoFirstRankDialog::RankOfChoice(first.m_nRank);
    }
    const TrainingRow* row = training.Row(d, rank);
    if (!row) return;

    // The old record goes only when it was saved or the user chose not to;
    // a first rank is kept only for a game that starts.
    if (!GetDocument()->ConfirmSaveKifu()) return;
    ControlTimer(5);  // a replay must not step the new game's position
    g.dojo_rank[d] = rank;
    g.current_dojo = d;
    ClearRecordFor(row->handicap);

    std::srand(platform::TickCount());
    int user = row->user_side;
    if (user == 2) user = R() & 1;

    const int history = g.dojo_history[d];
    if ((history & 0xf) == TwoWins && rank < TopDojoRank)
        Tell(this, std::string("昇") + DojoRankClass(rank + 1) + "のかかった一番です。頑張ってください。",
             platform::MB_ICONINFORMATION);
    else if ((history & 0xf) == TwoLosses && rank > 0)
        Tell(this, std::string("降") + DojoRankClass(rank - 1) + "のピンチです。頑張ってください。",
             platform::MB_ICONINFORMATION);

    const int computer = 1 - user;
    g.clocks[user] = StartingClock({row->user_main, row->user_byoyomi, row->user_periods});
    g.clocks[computer] = StartingClock({row->computer_main, row->computer_byoyomi, row->computer_periods});
    g.SetName(user, g.user_name);
    g.SetName(computer, ComputerName);
    g.player[user] = 0;
    g.player[computer] = 1;
    g.level[user] = 0;
    g.level[computer] = DojoComputerLevel;
    g.takeback_allowed = 0;
    g.game_start = 0;
    g.engine_strategy = 0;
    SetMode(mode_flag::DojoGame | ModeGame);
    StartGame(DojoBook, 0);
}

void CSRS2View::StartGame(const std::string& book_name, int tsume_hash) {
    GameData& g = Game();
    const Banmen& position = g.position();
    const bool mate_problem = position.code() == TsumeShogi && !HasSenteKing(position);
    if (!position.IsValidForPlay() || (mate_problem && !(g.mode & mode_flag::MateBattle))) {
        Tell(this, "局面が不正です", platform::MB_ICONEXCLAMATION);
        SetMode(ModeEdit);
        return;
    }
    const int computer_level = g.player[1] == 1 ? g.level[1] : g.level[0];
    if (CompCall* computer = App().Computer())
        computer->GameInit(App().InstallFolder(), book_name, position.code(), g.engine_strategy, tsume_hash,
                           computer_level);

    if ((g.player[0] == 0) != (g.player[1] == 0)) {
        const int human = g.player[0] == 0 ? 0 : 1;
        const bool human_on_top = (human == 0) != NormalOrientation();
        if (human_on_top &&
            platform::Dialogs().MessageBox(this, "人間側を手前に表示しますか", platform::AppTitle,
                                           platform::MB_YESNO | platform::MB_ICONQUESTION) == platform::IDYES)
            OnReverseBoard();
    }

    SetMode((g.mode & ~0xf) | ModeGame);  // bits 1, 4 and 8 cleared, the start's flags kept
    CVoicePlayer* voices = App().VoicePlayer();
    if (voices && g.sound[view_game::SoundVoices] && g.sound[view_game::SoundGreetings])
        voices->SayPhrase(PhraseOpening);

    RefillKifuWindow();
    DrawPieces();
    ShowTebanStatus();
    DrawClocks(2);
    DrawPlayerNames();
    FlushBackBuffer();
    PostMessage(WM_TURN_CHANGED);
}

int CSRS2View::EndGame(int type) {
    GameData& g = Game();
    CloseNoticeNow();
    CVoicePlayer* voices = App().VoicePlayer();
    if (voices) voices->Clear();
    const bool greetings = voices && g.sound[view_game::SoundVoices] && g.sound[view_game::SoundGreetings];
    if (CompCall* computer = App().Computer()) computer->GameExit();
    DrawPieces();
    FlushBackBuffer();

    const int old_mode = g.mode;
    const int mover = g.position().side() & 1;
    if (old_mode & mode_flag::MateBattle) {
        if (g.player[mover] == 1 && (type == NodeToryo || type == NodeLose)) type = NodeTsumi;
        if (g.player[mover] == 0 && type == NodeLose) type = 16;
    }
    const ResultText result = ResultOf(type);
    const int winner = WinnerSide(result.winner, mover);
    if (greetings && type == NodeTimeUp) voices->SayPhrase(PhraseTimeUp);
    if (greetings && type == NodeTsumi) voices->SayPhrase(PhraseMate);

    const bool against_computer = (g.player[0] == 1 && g.player[1] == 0) || (g.player[0] == 0 && g.player[1] == 1);
    if (greetings && !(old_mode & (mode_flag::MateBattle | mode_flag::StrengthTest)) && against_computer)
        PlayEndGreetings(type, winner);

    SetMode(old_mode & mode_flag::NoSave);  // the one flag a game's end keeps
    const std::string text =
        std::string(result.text) + (winner >= 0 ? SideName(g, winner) + "の勝ちです。" : std::string("引き分けです。"));
    Tell(this, text, platform::MB_ICONINFORMATION);

    if (against_computer) {
        const int outcome = winner < 0 ? DojoOther : g.player[winner] == 1 ? DojoLoss : DojoWin;
        if (old_mode & mode_flag::LevelUpGame)
            CheckLevelUp(outcome);
        else if (old_mode & mode_flag::DojoGame)
            UpdateDojoRank(outcome);
    }
    return 0;
}

void CSRS2View::PlayEndGreetings(int type, int winner) {
    GameData& g = Game();
    CVoicePlayer& voices = *App().VoicePlayer();
    std::srand(platform::TickCount());
    const bool long_game = g.record().count() >= LongGameNodes;
    if (winner >= 0 && g.player[winner] == 1) {
        if (type == NodeWin) voices.SayPhrase(PhraseDeclaredWin);
        voices.SayPhrase(2);
        if (long_game)
            voices.SayPhrase(R() % 4 == 0 ? 5 : 7);
        else if (R() % 2 == 1)
            voices.SayPhrase(5);
    } else if (winner >= 0) {
        const int h = R();
        if (h % 2 == 0) voices.SayPhrase(R() % 2 == 1 ? 6 : 14);
        voices.SayPhrase(R() % 3 != 0 ? 3 : 1);
        if (h % 2 == 1) voices.SayPhrase(!long_game || R() % 2 == 1 ? 5 : 4);
    } else {
        voices.SayPhrase(1);
        voices.SayPhrase(5);
    }
}

void CSRS2View::CheckLevelUp(int result) {
    GameData& g = Game();
    if (result != DojoWin || g.max_level >= TopLevel) return;
    g.max_level = g.max_level < TopLevel - 1 ? TopLevel - 1 : TopLevel;
    Tell(this,
         "レベルアップ！\n規定の条件を満たしましたので、\n次回からレベル" + std::to_string(g.max_level) +
             "を選択することができます",
         platform::MB_ICONINFORMATION);
}

void CSRS2View::UpdateDojoRank(int result) {
    GameData& g = Game();
    const int d = g.current_dojo;
    if (d < 0 || d >= DojoCount) return;
    int& rank = g.dojo_rank[d];
    int& history = g.dojo_history[d];
    history = AppendDojoResult(history, result);
    if (history == ThreeWins && rank < TopDojoRank) {
        history = 0;
        ++rank;
        Tell(this, "３連勝です！\nあなたは、" + DojoRankName(rank) + " に昇" + DojoRankClass(rank) + "しました。",
             platform::MB_ICONINFORMATION);
    } else if (history == ThreeLosses && rank > 0) {
        history = 0;
        --rank;
        Tell(this, "３連敗です。\nあなたは、" + DojoRankName(rank) + " に降" + DojoRankClass(rank) + "しました。",
             platform::MB_ICONINFORMATION);
    }
}
