// The board view's input driven by synthetic mouse and key events at the
// points of the view's layout, where no move is applied: the side not to
// move, refused and cancelled moves, a question closed by the view, the busy
// view, the movable-square marks, free placement in board edit and the
// right button's turn.
#include "tests/app/view_input_util.h"

#include <QFocusEvent>

namespace {

using view_input_test::Empty;
using view_input_test::ViewInput;

const std::string Install = std::string(SR_BIN_DIR) + "/";

TEST_F(ViewInput, TheSideNotToMoveCannotLiftAndAnIllegalMoveReturnsThePiece) {
    StartGame(HirateBanmen());
    Press(At(3, 3));  // gote's pawn, sente to move
    EXPECT_EQ(view_->DragState(), 0);
    Release(At(3, 4));
    EXPECT_EQ(Position().square(3, 3), Fu | GoteBit);
    EXPECT_EQ(Game().record().count(), 1);
    Drag(At(7, 7), At(7, 5));  // two steps
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().square(7, 7), Fu);
    EXPECT_EQ(Position().square(7, 5), 0);
    EXPECT_EQ(Game().record().count(), 1);
    // Released off the board and the stands: put back.
    Press(At(2, 8));
    Release(QPoint(0, 0));
    EXPECT_EQ(Position().square(2, 8), Hi);
    EXPECT_EQ(view_->DragState(), 0);
}

TEST_F(ViewInput, AQuestionClosedByTheViewMakesNoMove) {
    Banmen b = Empty(0);
    b.square(4, 4) = Gi;
    StartGame(b);
    // The view closes the box (as a time-up does): result -1.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [this, timer] {
        if (!view_->NoticeBox()) return;
        timer->stop();
        timer->deleteLater();
        view_->NoticeBox()->done(-1);
    });
    timer->start();
    Drag(At(4, 4), At(4, 3));
    EXPECT_EQ(Position().square(4, 4), Gi);
    EXPECT_EQ(Position().square(4, 3), 0);
    EXPECT_EQ(Game().record().count(), 1);
    EXPECT_EQ(view_->DragState(), 0);
}

TEST_F(ViewInput, AMoveWhileTheViewIsBusyIsDroppedWithThePieceBack) {
    StartGame(HirateBanmen());
    ASSERT_TRUE(view_->TrySetBusy());
    Drag(At(7, 7), At(7, 6));
    view_->ClearBusy();
    EXPECT_EQ(Position().square(7, 7), Fu);
    EXPECT_EQ(Position().square(7, 6), 0);
    EXPECT_EQ(Game().record().count(), 1);
}

TEST_F(ViewInput, TheKnightsAndTheRooksMarksAreDrawnOnTheirTargets) {
    Banmen b = Empty(0);
    b.square(5, 5) = Ke;
    b.square(2, 6) = Hi;
    b.square(2, 3) = Fu | GoteBit;  // enemy: marked, the ray stops
    b.square(5, 6) = Ki;            // own: not marked
    StartGame(b);
    const int mark = 11;
    Press(At(5, 5));
    EXPECT_EQ(BackPixel(At(4, 3)), mark);
    EXPECT_EQ(BackPixel(At(6, 3)), mark);
    EXPECT_NE(BackPixel(At(5, 4)), mark);
    EXPECT_NE(BackPixel(At(4, 7)), mark);
    Release(QPoint(0, 0));
    EXPECT_NE(BackPixel(At(4, 3)), mark);  // erased with the cancel
    Press(At(2, 6));
    MoveTo(At(2, 6) + QPoint(9, -13));
    EXPECT_TRUE(view_->grab().save(QString::fromStdString(view_input_test::Artefact("view_input_rook_marks.png"))));
    for (auto [f, r] : {std::pair{2, 5}, {2, 4}, {2, 3}, {1, 6}, {3, 6}, {4, 6}, {2, 7}, {2, 9}})
        EXPECT_EQ(BackPixel(At(f, r)), mark) << f << "," << r;
    for (auto [f, r] : {std::pair{2, 2}, {2, 1}, {5, 6}, {6, 6}, {1, 5}, {3, 5}})
        EXPECT_NE(BackPixel(At(f, r)), mark) << f << "," << r;
    Release(QPoint(0, 0));
}

TEST_F(ViewInput, BoardEditPlacesFreelyWithTheKingsRules) {
    Banmen b = HirateBanmen();
    b.hand(0, Hi) = 1;
    StartEdit(b);
    doc_->SetModifiedFlag(false);
    // A stand rook onto gote's pawn: the pawn joins sente's stand.
    Drag(At(11, Hi), At(5, 3));
    EXPECT_EQ(Position().square(5, 3), Hi);
    // The position built is the user's work: leaving asks to save it.
    EXPECT_TRUE(doc_->IsModified());
    EXPECT_EQ(Position().hand(0, Fu), 1);
    EXPECT_EQ(Position().hand(0, Hi), 0);
    // A board piece onto another: they swap.
    Drag(At(8, 8), At(2, 8));
    EXPECT_EQ(Position().square(2, 8), Ka);
    EXPECT_EQ(Position().square(8, 8), Hi);
    // A stand pawn cannot displace a king; a king cannot go to a stand.
    Drag(At(11, Fu), At(5, 1));
    EXPECT_EQ(Position().square(5, 1), Ou | GoteBit);
    EXPECT_EQ(Position().hand(0, Fu), 1);
    Drag(At(5, 9), At(12, Fu));
    EXPECT_EQ(Position().square(5, 9), Ou);
    // Both colours can be lifted in board edit: gote's pawn to sente's stand.
    Drag(At(1, 3), At(11, Ki));
    EXPECT_EQ(Position().square(1, 3), 0);
    EXPECT_EQ(Position().hand(0, Fu), 2);
    EXPECT_EQ(Game().record().count(), 1);
}

// Board edit on a position with a record behind it: the document asks
// before the record is erased; a refusal leaves position and record alone.
TEST_F(ViewInput, AnEditOverARecordAsksFirstAndARefusalChangesNothing) {
    std::vector<std::string> asked;
    int answer = 1;
    CSRS2Doc::Links links;
    links.notice = [&](const std::string& caption, const std::string&, const std::string&) {
        asked.push_back(caption);
        return answer;
    };
    doc_->SetLinks(std::move(links));
    auto record = std::make_unique<KifuList>();
    KifuMove move;
    move.Set(7, 7, 7, 6, Fu, 0, 0, NodeMove);
    auto position = std::make_unique<Banmen>(HirateBanmen());
    record->Append(move, *position, 0);
    ASSERT_TRUE(position->DoMove(move, 1));
    Game().ReplaceGame(std::move(record), std::move(position));
    Game().mode = ModeEdit;
    doc_->UpdateAllViews(CSRS2Doc::HintBoard);
    const Banmen before = Position();

    Drag(At(2, 8), At(2, 5));  // refused
    Press(At(3, 9), Qt::RightButton);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_TRUE(Position() == before);
    EXPECT_EQ(Game().record().count(), 2);
    EXPECT_EQ(view_->DragState(), 0);

    answer = 0;  // erase the record
    Drag(At(2, 8), At(2, 5));
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(Game().record().count(), 1);
    EXPECT_EQ(Position().square(2, 5), Hi);
    EXPECT_EQ(Position().square(2, 8), 0);
    Press(At(3, 9), Qt::RightButton);  // an empty record: no question
    EXPECT_EQ(asked.size(), 3u);
    EXPECT_EQ(Position().square(3, 9), Ng);
}

TEST_F(ViewInput, RightClicksTurnASilverThroughItsFourFaces) {
    StartEdit(HirateBanmen());
    const int want[] = {Ng, Gi | GoteBit, Ng | GoteBit, Gi};
    for (int code : want) {
        doc_->SetModifiedFlag(false);
        Press(At(3, 9), Qt::RightButton);
        Release(At(3, 9), Qt::RightButton);
        EXPECT_EQ(Position().square(3, 9), code);
        EXPECT_TRUE(doc_->IsModified());
    }
    // In a game the right button only cancels a lift.
    StartGame(HirateBanmen());
    Press(At(3, 9), Qt::RightButton);
    EXPECT_EQ(Position().square(3, 9), Gi);
    Click(At(7, 7));
    ASSERT_EQ(view_->DragState(), 2);
    Press(At(7, 6), Qt::RightButton);
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().square(7, 7), Fu);
}

TEST_F(ViewInput, NothingIsTakenWhileTheInputModeIsZero) {
    StartGame(HirateBanmen());
    Game().player[0] = 1;  // the computer is to move
    Press(At(7, 7));
    EXPECT_EQ(view_->DragState(), 0);
    Key(Qt::Key_Down);
    EXPECT_FALSE(view_->CursorShown());
    Game().mode = ModeViewing;
    Game().player[0] = 0;
    Press(At(7, 7));
    EXPECT_EQ(view_->DragState(), 0);
}

TEST_F(ViewInput, LeavingTheViewPutsALiftedPieceBackAndHidesTheCursor) {
    StartEdit(HirateBanmen());
    Key(Qt::Key_Space);  // shows the cursor at 1一
    ASSERT_TRUE(view_->CursorShown());
    Key(Qt::Key_Space);  // lifts gote's lance
    ASSERT_EQ(view_->LiftedPiece(), Ky | GoteBit);
    EXPECT_EQ(Position().square(1, 1), 0);
    Key(Qt::Key_Down);
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(view_.get(), &out);
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().square(1, 1), Ky | GoteBit);
    EXPECT_EQ(Position().square(1, 2), 0);
    EXPECT_FALSE(view_->CursorShown());
    // A mouse drag too.
    Press(At(5, 9));
    MoveTo(At(5, 5));
    ASSERT_EQ(view_->DragState(), 1);
    QApplication::sendEvent(view_.get(), &out);
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().square(5, 9), Ou);
}

TEST_F(ViewInput, TheKeyboardPlacesAStandPieceInBoardEditOnAReversedBoard) {
    Banmen b = HirateBanmen();
    b.hand(1, Hi) = 1;
    StartEdit(b);
    view_->OnReverseBoard();
    ASSERT_FALSE(view_->NormalOrientation());
    // Reversed, the key steps are negated: Up walks toward rank 9, Left
    // toward file 1 and on into sente's stand.
    Key(Qt::Key_Up);
    for (int i = 0; i < 4; ++i) Key(Qt::Key_Up);
    EXPECT_EQ(view_->CursorRank(), 5);
    Key(Qt::Key_Left);
    EXPECT_EQ(view_->CursorFile(), 11);
    EXPECT_EQ(view_->CursorRank(), Hi);
    Key(Qt::Key_Right);  // back at the rook's row
    EXPECT_EQ(view_->CursorFile(), 1);
    EXPECT_EQ(view_->CursorRank(), 6);
    Key(Qt::Key_Down);
    for (int i = 0; i < 9; ++i) Key(Qt::Key_Right);  // past file 9 at rank 5: gote's rook
    EXPECT_EQ(view_->CursorFile(), 12);
    EXPECT_EQ(view_->CursorRank(), Hi);
    EXPECT_TRUE(
        view_->grab().save(QString::fromStdString(view_input_test::Artefact("view_input_cursor_reversed.png"))));
    Key(Qt::Key_Enter);
    ASSERT_EQ(view_->LiftedPiece(), Hi | GoteBit);
    Key(Qt::Key_Left);  // back onto the board at 9四
    EXPECT_EQ(view_->CursorFile(), 9);
    EXPECT_EQ(view_->CursorRank(), 4);
    Key(Qt::Key_Enter);
    EXPECT_EQ(Position().square(9, 4), Hi | GoteBit);
    EXPECT_EQ(Position().hand(1, Hi), 0);
    // Clicks hit the reversed squares.
    Click(At(9, 4));
    EXPECT_EQ(view_->LiftedPiece(), Hi | GoteBit);
    Click(At(1, 5));
    EXPECT_EQ(Position().square(1, 5), Hi | GoteBit);
    EXPECT_EQ(Position().square(9, 4), 0);
}

}  // namespace
