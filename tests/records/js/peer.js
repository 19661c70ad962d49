// Independent record reader and writer for the interoperability tests,
// built on the tsshogi package.
//   node peer.js read FILE         -> lines "start SFEN", "moves USI...", "end SFEN", "special TYPE"
//   node peer.js write kif|csa SFEN "USI USI ..." -> the record text (UTF-8)
//   node peer.js notation FILE     -> for each line "SFEN<TAB>USI" of FILE, the
//                                     move's Japanese notation (▲/△ marks)
"use strict";
const fs = require("fs");
const t = require("tsshogi");

function fail(message) {
  process.stderr.write(message + "\n");
  process.exit(1);
}

const [command, ...args] = process.argv.slice(2);
if (command === "read") {
  const bytes = fs.readFileSync(args[0]);
  const text = new TextDecoder("shift_jis").decode(bytes);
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
  const strip = (sfen) => sfen.split(" ").slice(0, 3).join(" ");
  process.stdout.write(
    `start ${strip(start)}\nmoves ${moves.join(" ")}\nend ${strip(record.position.sfen)}\nspecial ${special || "none"}\n`);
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
  fail("usage: peer.js read FILE | write kif|csa SFEN MOVES | notation FILE");
}
