// Independent record readers and writer for the interoperability tests,
// built on the tsshogi and json-kifu-format packages.
//   node peer.js read FILE         -> lines "start SFEN", "moves USI...", "end SFEN", "special TYPE"
//                                     as tsshogi reads FILE
//   node peer.js read-jkf FILE     -> the same lines as json-kifu-format reads FILE
//                                     (TYPE is its special name, such as TORYO)
//   node peer.js write kif|csa SFEN "USI USI ..." -> the record text (UTF-8)
//   node peer.js notation FILE     -> for each line "SFEN<TAB>USI" of FILE, the
//                                     move's Japanese notation (▲/△ marks)
"use strict";
const fs = require("fs");
const t = require("tsshogi");
const jkf = require("json-kifu-format");

function fail(message) {
  process.stderr.write(message + "\n");
  process.exit(1);
}

// The fields every reader prints; the SFENs without their move number.
function report(start, moves, end, special) {
  const strip = (sfen) => sfen.split(" ").slice(0, 3).join(" ");
  process.stdout.write(
    `start ${strip(start)}\nmoves ${moves.join(" ")}\nend ${strip(end)}\nspecial ${special || "none"}\n`);
}

function readText(path) {
  return new TextDecoder("shift_jis").decode(fs.readFileSync(path));
}

// json-kifu-format's position state (board[x-1][y-1], hands by CSA piece
// name, colour 0 for sente) as SFEN.
const SfenLetters = {
  FU: "P", KY: "L", KE: "N", GI: "S", KI: "G", KA: "B", HI: "R", OU: "K",
  TO: "+P", NY: "+L", NK: "+N", NG: "+S", UM: "+B", RY: "+R",
};
const HandOrder = ["HI", "KA", "KI", "GI", "KE", "KY", "FU"];

function jkfStateSfen(state) {
  const ranks = [];
  for (let y = 1; y <= 9; ++y) {
    let rank = "";
    let empty = 0;
    for (let x = 9; x >= 1; --x) {
      const cell = state.board[x - 1][y - 1];
      if (!cell || !cell.kind) {
        ++empty;
        continue;
      }
      if (empty) rank += empty;
      empty = 0;
      const letter = SfenLetters[cell.kind];
      if (!letter) fail("unknown piece " + cell.kind);
      rank += cell.color === 0 ? letter : letter.toLowerCase();
    }
    if (empty) rank += empty;
    ranks.push(rank);
  }
  let hands = "";
  for (const color of [0, 1]) {
    for (const kind of HandOrder) {
      const n = state.hands[color][kind] || 0;
      if (n === 0) continue;
      const letter = color === 0 ? SfenLetters[kind] : SfenLetters[kind].toLowerCase();
      hands += (n > 1 ? n : "") + letter;
    }
  }
  return `${ranks.join("/")} ${state.color === 0 ? "b" : "w"} ${hands || "-"} 1`;
}

function jkfMoveUsi(move) {
  const square = (p) => `${p.x}${"abcdefghi"[p.y - 1]}`;
  if (!move.from) return `${SfenLetters[move.piece]}*${square(move.to)}`;
  return square(move.from) + square(move.to) + (move.promote ? "+" : "");
}

const [command, ...args] = process.argv.slice(2);
if (command === "read-jkf") {
  const text = readText(args[0]);
  let player;
  try {
    player = args[0].toLowerCase().endsWith(".csa") ? jkf.JKFPlayer.parseCSA(text) : jkf.JKFPlayer.parseKIF(text);
  } catch (e) {
    fail("parse error: " + e.message);
  }
  const start = jkfStateSfen(player.getState());
  const moves = [];
  let special = null;
  for (const node of player.currentStream.slice(1)) {
    if (node.move) moves.push(jkfMoveUsi(node.move));
    else if (node.special) special = node.special;
  }
  player.goto(player.getMaxTesuu());
  report(start, moves, jkfStateSfen(player.getState()), special);
} else if (command === "read") {
  const text = readText(args[0]);
  const record = args[0].toLowerCase().endsWith(".csa") ? t.importCSA(text) : t.importKIF(text);
  if (record instanceof Error) fail("parse error: " + record.message);
  const start = record.initialPosition.sfen;
  const moves = [];
  let special = null;
  for (const node of record.moves) {
    if (node.move instanceof t.Move) moves.push(node.move.usi);
    else if (node.ply > 0) special = node.move.type;
  }
  record.goto(Number.MAX_SAFE_INTEGER);
  report(start, moves, record.position.sfen, special);
} else if (command === "write") {
  const [format, sfen, usi] = args;
  const position = t.Position.newBySFEN(sfen);
  if (!position) fail("bad sfen");
  const record = new t.Record(position);
  for (const u of (usi || "").split(" ").filter((s) => s)) {
    const move = record.position.createMoveByUSI(u);
    if (!move || !record.append(move)) fail("bad move " + u);
  }
  record.append(t.SpecialMoveType.RESIGN);
  process.stdout.write(format === "csa" ? t.exportCSA(record, {}) : t.exportKIF(record, {}));
} else if (command === "notation") {
  const out = [];
  for (const line of fs.readFileSync(args[0], "utf8").split("\n")) {
    if (!line) continue;
    const [sfen, usi] = line.split("\t");
    const position = t.Position.newBySFEN(sfen);
    if (!position) fail("bad sfen " + sfen);
    const move = position.createMoveByUSI(usi);
    if (!move) fail("bad move " + usi + " in " + sfen);
    out.push(t.formatMove(position, move, { compatible: true }));
  }
  process.stdout.write(out.join("\n") + "\n");
} else {
  fail("usage: peer.js read FILE | read-jkf FILE | write kif|csa SFEN MOVES | notation FILE");
}
