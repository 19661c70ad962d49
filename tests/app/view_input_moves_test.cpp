// The board view's moves made by synthetic mouse and key events at the points
// of the view's layout and applied through the game's road: a drag and a
// click-then-click move, a refused and then a played drop, the promotion
// question answered yes, no and Esc, and the keyboard cursor walking into
// both stands.
#include "tests/app/view_input_util.h"

namespace {

using view_input_test::Empty;
using view_input_test::SeenBox;
using view_input_test::ViewInput;

TEST_F(ViewInput, ADragAndAClickThenClickMoveEachAddOneNode) {
    StartGame(HirateBanmen());
    Drag(At(7, 7), At(7, 6));
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Game().record().count(), 2);
    EXPECT_EQ(Position().square(7, 6), Fu);
    EXPECT_EQ(Position().square(7, 7), 0);
    // Gote answers by clicking the pawn, which stays lifted, then the target.
    Click(At(3, 3));
    EXPECT_EQ(view_->DragState(), 2);
    EXPECT_EQ(view_->LiftedPiece(), Fu | GoteBit);
    EXPECT_EQ(Position().square(3, 3), 0);  // out of its place while lifted
    MoveTo(At(3, 4));
    Click(At(3, 4));
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Game().record().count(), 3);
    EXPECT_EQ(Position().square(3, 4), Fu | GoteBit);
    EXPECT_EQ(Position().side(), 0);
}

TEST_F(ViewInput, ADropOnAFileWithAPawnIsRefusedAndThePawnGoesBackToTheStand) {
    Banmen b = Empty(0);
    b.square(5, 7) = Fu;
    b.hand(0, Fu) = 1;
    StartGame(b);
    Drag(At(11, Fu), At(5, 5));
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().hand(0, Fu), 1);
    EXPECT_EQ(Position().square(5, 5), 0);
    EXPECT_EQ(Game().record().count(), 1);
    // The same pawn on another file is played.
    Drag(At(11, Fu), At(4, 5));
    EXPECT_EQ(Position().hand(0, Fu), 0);
    EXPECT_EQ(Position().square(4, 5), Fu);
    EXPECT_EQ(Game().record().count(), 2);
}

TEST_F(ViewInput, APromotionIsAskedAndAnsweredYesNoOrEsc) {
    struct Case {
        int button;  // -1 Esc
        int want;
    } cases[] = {{0, Ng}, {1, Gi}, {-1, Gi}};
    // Pixels of the box of side 2r around p where the view's picture differs
    // from its back buffer.
    auto differences = [](const SeenBox& seen, QPoint p, int r) {
        int n = 0;
        for (int y = p.y() - r; y < p.y() + r; ++y)
            for (int x = p.x() - r; x < p.x() + r; ++x) n += seen.view.pixel(x, y) != seen.back.pixel(x, y);
        return n;
    };
    for (const Case& c : cases) {
        Banmen b = Empty(0);
        b.square(4, 4) = Gi;
        StartGame(b);
        seen_ = SeenBox{};
        AnswerNextBox(c.button);
        Drag(At(4, 4), At(4, 3));
        EXPECT_EQ(seen_.title.toStdString(), "成/不成");
        EXPECT_EQ(seen_.text.toStdString(), "成りますか");
        EXPECT_EQ(seen_.buttons.size(), 2);
        // Behind the question the silver's image stays where it was dropped,
        // over the empty square of the back buffer.
        ASSERT_FALSE(seen_.view.isNull());
        ASSERT_EQ(seen_.view.size(), seen_.back.size());
        EXPECT_GT(differences(seen_, At(4, 3), 12), 20) << "button " << c.button;
        EXPECT_EQ(differences(seen_, At(6, 6), 12), 0);  // elsewhere the view is its back buffer
        EXPECT_EQ(Position().square(4, 3), c.want) << "button " << c.button;
        EXPECT_EQ(Position().square(4, 4), 0);
        EXPECT_EQ(Game().record().count(), 2);
        EXPECT_EQ(view_->DragState(), 0);
    }
    // A pawn reaching the last rank must promote: no question.
    Banmen b = Empty(0);
    b.square(3, 2) = Fu;
    StartGame(b);
    Drag(At(3, 2), At(3, 1));
    EXPECT_EQ(Position().square(3, 1), To);
}

TEST_F(ViewInput, TheKeyboardCursorWalksIntoBothStandsAndMovesAPiece) {
    Banmen b = Empty(0);
    b.hand(0, Fu) = 1;
    b.hand(1, Fu) = 1;
    StartGame(b);
    Key(Qt::Key_Down);  // the first key shows the cursor at 1一
    EXPECT_TRUE(view_->CursorShown());
    EXPECT_EQ(view_->CursorFile(), 1);
    EXPECT_EQ(view_->CursorRank(), 1);
    for (int i = 0; i < 8; ++i) Key(Qt::Key_Down);
    EXPECT_EQ(view_->CursorRank(), 9);
    Key(Qt::Key_Right);
    EXPECT_EQ(view_->CursorFile(), 11);
    EXPECT_EQ(view_->CursorRank(), Fu);
    Key(Qt::Key_Return);  // lifts sente's pawn
    EXPECT_EQ(view_->DragState(), 2);
    EXPECT_EQ(view_->LiftedPiece(), Fu);
    EXPECT_FALSE(view_->CursorShown());
    EXPECT_EQ(Position().hand(0, Fu), 0);
    // The image follows the cursor a quarter of a square above the centre.
    Key(Qt::Key_Left);
    Key(Qt::Key_8);
    Key(Qt::Key_8);
    const int h = app_->Designs().Design(Game().board_design)->current.Value(8);
    EXPECT_EQ(view_->DragX(), At(1, 7).x() & ~1);
    EXPECT_EQ(view_->DragY(), (At(1, 7).y() - h / 4) & ~1);
    Key(Qt::Key_Space);
    EXPECT_EQ(Position().square(1, 7), Fu);
    EXPECT_EQ(Game().record().count(), 2);
    EXPECT_EQ(view_->DragState(), 0);
    // Gote: to 9一 and left into gote's stand at the pawn.
    Key(Qt::Key_Up);  // shows the cursor again at 1七
    EXPECT_TRUE(view_->CursorShown());
    for (int i = 0; i < 6; ++i) Key(Qt::Key_Up);
    for (int i = 0; i < 8; ++i) Key(Qt::Key_U);
    EXPECT_EQ(view_->CursorFile(), 9);
    EXPECT_EQ(view_->CursorRank(), 1);
    Key(Qt::Key_Left);
    EXPECT_EQ(view_->CursorFile(), 12);
    EXPECT_EQ(view_->CursorRank(), Fu);
    Key(Qt::Key_I);
    EXPECT_EQ(view_->LiftedPiece(), Fu | GoteBit);
    Key(Qt::Key_Escape);  // put back
    EXPECT_EQ(view_->DragState(), 0);
    EXPECT_EQ(Position().hand(1, Fu), 1);
    EXPECT_FALSE(view_->CursorShown());
}

}  // namespace
