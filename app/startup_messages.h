// The messages of start-up, each shown in a message box with the
// exclamation icon and the program's title as its caption.
#pragma once

namespace startup_message {

// Yes/No, No the default; "%d" the memory and the free disk space in MB.
inline constexpr const char* LowResources =
    "最低動作保証：物理メモリ:32MB以上、システムドライブの空き:50MB以上\n"
    "推奨動作保証：物理メモリ:48MB以上、システムドライブの空き:80MB以上\n"
    "環境検出結果：物理メモリ:%dMB、システムドライブの空き:%dMB\n\n"
    "ご使用になっている環境は、最低動作保証環境を満たしていない可能性があります。\n"
    "このままお使いになる場合、動作が不安定になり、強制終了をする場合があります。\n"
    "ハードディスク中の余計なファイルを削除したり、ハードディスクや物理メモリの増設を行うことをお勧めします。\n\n"
    "このまま実行を続けますか？";
inline constexpr const char* NoInstallFolder =
    "翠嶺将棋のインストールフォルダが取得できません。アクセス権限のない場所にインストールされていませんか？";
inline constexpr const char* DesignDataFailed =
    "デザインデータの読み込みに失敗しました。メモリが足りないか、data\\configV5.dat "
    "ファイルが壊れている可能性があります。";
inline constexpr const char* TrainingTableFailed =
    "設定ファイルを読み込めません。メモリが足りないか、data フォルダ以下が壊れている可能性があります。";
inline constexpr const char* ComputerThreadFailed =
    "コンピュータ用スレッドの作成に失敗しました。メモリが足りないか、システムが不安定だと考えられます。";
inline constexpr const char* VoiceMemoryFailed =
    "音声用メモリの確保に失敗しました。\n(1)音声ファイルが壊れている\n(2)メモリが足りない\n(3)システムが不安定\n"
    "のいずれかだと考えられます。";
inline constexpr const char* NoSoundCard =
    "サウンドカードを認識できませんでした。\n駒音・読み上げ・秒読みなどの音声は出力されません。";
// Opening a record (the command line, the recent files, a dropped file).
inline constexpr const char* OpenOnlyWhenViewing = "棋譜を読み込めるのは、棋譜閲覧/盤面編集状態時のみです";
inline constexpr const char* RecordFormatRefused =
    "指定されたファイルの形式には対応していません。\nファイルが壊れているか、拡張子が間違っている可能性があります。";

}  // namespace startup_message
