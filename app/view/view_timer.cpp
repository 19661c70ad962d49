// The view's one timer (the game clock or the replay steps) and its notice
// box.
#include "app/dialogs/notice_dialog.h"
#include "app/sound/voice_player.h"
#include "app/srs2_app.h"
#include "app/view/game_clock.h"
#include "app/view/view_game_internal.h"
#include "app/view/srs2_view.h"
#include "platform/clock.h"

namespace {

struct TimerCommand {
    uintptr_t id;
    uint32_t period_ms;
};
// Commands 6, 8 and 10 start these timers; 7, 9 and 11 stop them.
constexpr TimerCommand SpareTimers[] = {{3, 500}, {4, 1000}, {5, 500}};

}  // namespace

// One timer runs at a time; m_nRunningTimer holds its id, or 0. A start returns -1 while one runs,
// as does an unknown command; a stop returns 0 even if its timer is not running.
int CSRS2View::ControlTimer(int command) {
    const uint32_t now = platform::TickCount();
    switch (command) {
    case 0:  // start the clock
    case 1:  // resume it: the part of a second counted before the stop counts on
        if (m_nRunningTimer) return -1;
        // Moving the base by the length of the pause keeps the part second: base 1000, stopped at
        // 1400 and resumed at 5000, becomes 4600, so 400 ms already count.
        m_dwTickBase = command == 0 ? now : m_dwTickBase + (now - m_dwStopTime);
        SetTimer(ClockTimer, ClockPeriodMs);
        m_nRunningTimer = ClockTimer;
        return 0;
    case 2:  // stop the clock
        // A second stop must not overwrite m_dwStopTime, or resuming would count paused time.
        if (m_nRunningTimer == ClockTimer) {
            KillTimer(ClockTimer);
            m_nRunningTimer = 0;
            m_dwStopTime = now;
        }
        return 0;
    case 3:  // forward replay
    case 4:  // backward replay
        if (m_nRunningTimer) return -1;
        BeginReplay(command == 3 ? 1 : -1);
        SetTimer(ReplayTimer, ReplayPeriodMs);
        m_nRunningTimer = ReplayTimer;
        return 0;
    case 5:
        if (m_nRunningTimer == ReplayTimer) {
            KillTimer(ReplayTimer);
            m_nRunningTimer = 0;
        }
        return 0;
    default: break;
    }
    if (command < 6 || command > 11) return -1;
    // Command 9 gives (9 - 6) / 2 = 1, the timer with id 4; even commands start, odd ones stop.
    const TimerCommand& spare = SpareTimers[(command - 6) / 2];
    if (command % 2 == 0) {
        if (m_nRunningTimer) return -1;
        SetTimer(spare.id, spare.period_ms);
        m_nRunningTimer = spare.id;
    } else if (m_nRunningTimer == spare.id) {
        KillTimer(spare.id);
        m_nRunningTimer = 0;
    }
    return 0;
}

void CSRS2View::OnTimer(uintptr_t id) {
    // Checked on the ticks of whichever timer runs. The unsigned difference stays right when the
    // tick count wraps.
    if (m_bNoticeLimit && platform::TickCount() - m_dwNoticeStart >= static_cast<uint32_t>(m_nNoticeLimitMs)) {
        // Cleared first, so that the close message is posted once.
        m_bNoticeLimit = 0;
        if (m_pNoticeBox) static_cast<CNoticeDialog*>(m_pNoticeBox)->PostMessage(CNoticeDialog::WM_CLOSE_NOTICE);
    }
    // A tick still waiting from a timer stopped meanwhile is dropped.
    if (id != m_nRunningTimer) return;
    if (id == ClockTimer) OnClockTick();
    if (id == ReplayTimer) OnReplayTick();
}

void CSRS2View::OnClockTick() {
    const uint32_t now = platform::TickCount();
    // With base 1000, a tick at 2350 counts one second and moves the base to 2000, so the 350 ms
    // are not lost.
    if (now - m_dwTickBase < ClockSecondMs) return;
    // One second per tick: a late tick is caught up by the next ones.
    m_dwTickBase += ClockSecondMs;
    GameData& g = Game();
    const int s = g.position().side();
    const bool computer = g.player[s] == 1;
    CVoicePlayer* voices = !computer && g.sound[view_game::SoundVoices] && g.sound[view_game::SoundByoyomi]
                               ? App().VoicePlayer()
                               : nullptr;
    const ClockSecond result = CountClockSecond(g.clocks[s], computer, voices, s);
    if (result == ClockSecond::Unchanged) return;
    DrawClocks(s);
    FlushClocks(s);
    if (result != ClockSecond::TimeUp) return;
    // The clocks are drawn again to show what OnTimeUp leaves; s is still the side whose second
    // was counted.
    OnTimeUp();
    DrawClocks(s);
    FlushClocks(s);
}

bool CSRS2View::CloseNoticeNow() {
    if (!m_pNoticeBox) return false;
    static_cast<CNoticeDialog*>(m_pNoticeBox)->SendMessage(CNoticeDialog::WM_CLOSE_NOTICE);
    return true;
}

int CSRS2View::ShowNotice(const std::string& caption, const std::string& text, const std::string& buttons,
                          int time_limit_ms, int x, int y) {
    // One box at a time; -1 means that nothing was shown.
    if (m_pNoticeBox) return -1;
    CNoticeDialog box(caption, text, buttons, x, y, this);
    m_pNoticeBox = &box;
    if (time_limit_ms > 0) {
        m_dwNoticeStart = platform::TickCount();
        m_nNoticeLimitMs = time_limit_ms;
        m_bNoticeLimit = 1;
    }
    // The box lives on this stack frame, so m_pNoticeBox must be cleared before returning.
    const int result = box.DoModal();
    m_bNoticeLimit = 0;
    m_pNoticeBox = nullptr;
    return result;
}

int CSRS2View::ShowNoticeCentred(const std::string& caption, const std::string& text, const std::string& buttons) {
    return ShowNotice(caption, text, buttons, 0, -1, -1);
}
