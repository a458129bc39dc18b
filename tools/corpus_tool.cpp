// The pinned games of tests/corpus: records their expectations, reports what
// they reach, and finds new ones, with the soak's random generator or with a
// searching player.
//
//   corpus_tool record DIR [NAME...]     replay each game (all of DIR by default) and write
//                                        NAME.state.json, NAME.text and NAME.trace
//   corpus_tool coverage DIR             which game reaches which target
//   corpus_tool random SEED KEYS FILE    the soak's script of game SEED, KEYS keys long
//   corpus_tool search GOAL FILE [--seed S] [--rollouts N]
//                                        play until a game reaches GOAL, write its keys
//   corpus_tool tidy IN OUT              IN without the empty poll before each key, if it
//                                        replays alike
//   corpus_tool goals                    the goals search knows
//
// tools/record-corpus.sh runs `record` after a build and shows what changed.
//
// The searching player plays headless games in this process. It answers each
// key poll from what the screen shows (which prompt, which unit is offered)
// and the tables, by a plan with random weights; at the start of every player
// move phase it notes the keys so far with a score of how near the game is to
// the goal, and it plays on from the best of those openings more often than
// from the others. For a closer look:
//   CORPUS_LAST=FILE   every rollout's keys, the last one kept
//   CORPUS_BEST=FILE   the best opening when the search gives up
//   CORPUS_DEBUG=1     coverage prints the tables behind every result
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console/key_feed.h"
#include "console/run_state.h"
#include "console/session.h"
#include "console/window_state.h"
#include "corpus_replay.h"
#include "game/state.h"
#include "random_script.h"

namespace fs = std::filesystem;
using namespace game;

namespace {

// ---- files ------------------------------------------------------------------------------

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void writeFile(const fs::path& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::vector<std::string> gameNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().extension() == ".keys") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// ---- what the screen shows ----------------------------------------------------------------

std::vector<std::string> screenLines() {
  std::vector<std::string> lines;
  std::istringstream in(console::textDump());
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  lines.resize(24);
  return lines;
}

bool shows(const std::vector<std::string>& lines, int row, const char* text) {
  return lines[static_cast<std::size_t>(row)].find(text) != std::string::npos;
}

enum class Context {
  Unknown,
  Menu,
  GameType,
  Difficulty,
  MessageTime,
  Instructions,
  Move,
  Attack,
  Redo,
  Result,
  AnyKey
};

// The wait the game is in, told by the prompt on the screen.
Context contextOf(const std::vector<std::string>& s) {
  if (shows(s, 23, "もっとやりますか")) return Context::Result;
  if (shows(s, 4, "やりなおしますか")) return Context::Redo;
  if (shows(s, 4, "どちらへ行きますか")) return Context::Move;
  if (shows(s, 5, "どこを射撃しますか")) return Context::Attack;
  if (shows(s, 23, "Hit Any Key")) return Context::Instructions;
  if (shows(s, 20, "メッセージ表示時間は")) return Context::MessageTime;
  if (shows(s, 15, "難易度は")) return Context::Difficulty;
  if (shows(s, 10, "ＧＡＭＥ ＴＹＰＥは")) return Context::GameType;
  if (shows(s, 20, "Hit 1 - 2 Key")) return Context::Menu;
  if (shows(s, 22, "Hit Any Key")) return Context::AnyKey;
  return Context::Unknown;
}

// The phase whose title stands at the top of the panel.
std::string phaseOf(const std::vector<std::string>& s) {
  static const char* const kTitles[] = {"艦船自由配置モード",    "敵戦艦 移動フェイズ",   "敵戦艦 攻撃フェイズ",
                                        "味方艦隊 移動フェイズ", "味方艦隊 攻撃フェイズ", "駆逐艦 移動フェイズ"};
  for (const char* title : kTitles) {
    if (shows(s, 0, title)) return title;
  }
  return "";
}

// ---- the result ----------------------------------------------------------------------------

// Which test of the end-of-game checks gave the result now shown, told from
// the tables they read; 0 when the grade text does not fit the test.
int gradeTest() {
  int s = fleetStrength, t = completeVictoryThreshold;
  bool propulsion = EnemyEquipment[Propulsion].count >= 1;
  int test;
  if (s < 1 && hqIntact == 0)
    test = 1;
  else if (enemyCol < 3 && hqIntact == 0)
    test = 2;
  else if (enemyAfloat == 0 && hqIntact == 0)
    test = 3;
  else if (enemyCol < 3 && hqIntact == 1)
    test = 4;
  else if (enemyAfloat == 1 && s < 1 && hqIntact == 1 && !propulsion)
    test = 5;
  else if (enemyAfloat == 0 && hqIntact == 1 && s > t)
    test = 6;
  else if (enemyAfloat == 0 && hqIntact == 1 && s > 0)
    test = 7;
  else if (enemyAfloat == 0 && hqIntact == 1)
    test = 8;
  else if (s < 1 && hqIntact == 1 && enemyAfloat == 1 && enemyHexRepeats >= 10)
    test = 9;
  else
    return 0;
  static const char* const kGrades[] = {"",           "攻撃側完全勝利", "攻撃側勝利", "攻撃側辛勝", "防衛側辛勝",
                                        "防衛側辛勝", "防衛側完全勝利", "防衛側勝利", "防衛側辛勝", "防衛側辛勝"};
  return grade && std::strcmp(grade, kGrades[test]) == 0 ? test : 0;
}

// ---- coverage --------------------------------------------------------------------------------

// Follows one run poll by poll and collects the targets it reaches.
class Coverage {
 public:
  std::set<std::string> reached;

  // At a key the game read (code), or at the end of the run (code 0) with
  // the screen as the text dump holds it.
  void atKey(int code, const std::vector<std::string>& s) {
    Context context = contextOf(s);
    bool inGame = unitCount > 0 && Board[1][1] == Land;
    if (inGame) {
      reached.insert("game type " + std::to_string(gameType));
      reached.insert("difficulty key " + std::to_string(difficulty + 1));
      if (messageTime == 0 || messageTime == 1 || messageTime == 9) {
        reached.insert("message time " + std::to_string(messageTime));
      }
      std::string phase = phaseOf(s);
      if (!phase.empty()) reached.insert("phase title seen: " + phase);
      if (phase == "味方艦隊 移動フェイズ") {
        // Every turn runs both enemy phases before the player's.
        reached.insert("enemy move and attack phases run");
        if (gamesEnded > 0) reached.insert("a turn of a game after Y");
        if (gamesEnded > 0 && openingDone == 1 && !turnSeen) reached.insert("openingDone carried into a later game");
        if (gamesEnded > 0 && mainGunsSeen == 1 && !turnSeen && mainGunsAtStart == 0) {
          reached.insert("mainGunsSeen carried into a game without main guns");
        }
        turnSeen = true;
      }
      if (hqIntact == 0) reached.insert("headquarters fallen");
      // The checks draw the wreck whenever they find it sunk.
      if (context == Context::Result && enemyAfloat == 0) reached.insert("battleship sunk, wreck drawn");
      if (messageTime >= 1 && messageTime <= 8 && redoWaitTicks >= 1500 * std::sqrt(double(messageTime))) {
        reached.insert("redo question expired");
      }
      if (context == Context::Redo) {
        if (code == 'Y' || code == 'y')
          reached.insert("redo question answered Y");
        else if (code == 'N' || code == 'n')
          reached.insert("redo question answered N");
      }
      if (havePrevious) compareWithPrevious(context);
      remember(context, code);
    } else {
      havePrevious = false;
      turnSeen = false;
    }
    if (context == Context::Instructions && shows(s, 3, "あなたの役割は")) {
      reached.insert(gamesEnded == 0 ? "instruction pages before the first game" : "instruction pages after Y");
    }
    if (context == Context::Result && !inResult) {
      inResult = true;
      int test = gradeTest();
      if (std::getenv("CORPUS_DEBUG")) {
        std::printf("  result: test %d, S %d, hq %d, col %d, afloat %d, propulsion %d\n", test, fleetStrength, hqIntact,
                    enemyCol, enemyAfloat, EnemyEquipment[Propulsion].count);
      }
      reached.insert(test ? "grade test " + std::to_string(test) + " " + grade : "grade text that fits no test");
    }
    if (context == Context::Result && (code == 'Y' || code == 'y')) {
      ++gamesEnded;
      inResult = false;
      reached.insert("replay after Y");
    }
    if (context == Context::MessageTime) mainGunsAtStart = -1;
  }

  // The tables as the game first shows them after its deployment.
  void atTurnStart() {
    if (mainGunsAtStart < 0) mainGunsAtStart = EnemyEquipment[MainGun].count;
  }

 private:
  struct Snapshot {
    int16_t defense[kSlots], damage[kSlots], col[kSlots], row[kSlots];
    int16_t propulsion, enemyCol, enemyRow;
    Context context;
    int code;
  } previous{};
  bool havePrevious = false;
  bool inResult = false;
  bool turnSeen = false;
  int gamesEnded = 0;
  int mainGunsAtStart = -1;

  void remember(Context context, int code) {
    for (int u = 0; u < kSlots; ++u) {
      previous.defense[u] = UnitTable[u].defense;
      previous.damage[u] = UnitTable[u].damage;
      previous.col[u] = UnitTable[u].col;
      previous.row[u] = UnitTable[u].row;
    }
    previous.propulsion = EnemyEquipment[Propulsion].count;
    previous.enemyCol = enemyCol;
    previous.enemyRow = enemyRow;
    previous.context = context;
    previous.code = code;
    havePrevious = true;
  }

  void compareWithPrevious(Context context) {
    // The last unit to fire pooled its strength: nobody after it fired the
    // pool, so the phase fired it by itself.
    if (previous.context == Context::Attack && previous.code >= '6' && previous.code <= '9' &&
        context != Context::Attack) {
      reached.insert("a pool fired after the last unit");
    }
    bool battleshipMoved = previous.enemyCol != enemyCol || previous.enemyRow != enemyRow;
    bool unitRammedIt = false;
    for (int u = 1; u <= unitCount; ++u) {
      bool lost = previous.defense[u] >= 1 && UnitTable[u].defense < 1;
      // A unit that steps onto the battleship's hex is lost there.
      if (lost && UnitTable[u].col == previous.enemyCol && UnitTable[u].row == previous.enemyRow) {
        unitRammedIt = true;
      }
    }
    if (unitRammedIt && !battleshipMoved) reached.insert("a unit rams the battleship");
    // Between two keys on either side of the enemy phases the propulsion
    // count falls only by ramming, unless the first key fired at it.
    bool firedAtPropulsion = previous.context == Context::Attack && previous.code == '5';
    if (battleshipMoved && EnemyEquipment[Propulsion].count < previous.propulsion && !firedAtPropulsion &&
        !unitRammedIt) {
      reached.insert("the battleship rams a unit");
    }
  }
};

int coverage(const fs::path& dir) {
  std::map<std::string, std::vector<std::string>> byTarget;
  for (const std::string& name : gameNames(dir)) {
    Coverage cov;
    corpus::ReplayOptions options;
    options.digests = false;
    options.observer = [&](const corpus::Replay& sofar, bool waiting) {
      if (!waiting) return;
      if (unitCount > 0 && Board[1][1] == Land) cov.atTurnStart();
      cov.atKey(sofar.keys.back().code, screenLines());
    };
    corpus::Replay r = corpus::replay(readFile(dir / (name + ".keys")), options);
    // The tables outlive the run; the screen is in its text dump.
    std::vector<std::string> last;
    std::istringstream in(r.textDump);
    for (std::string line; std::getline(in, line);) last.push_back(line);
    last.resize(24);
    cov.atKey(0, last);
    for (const std::string& target : cov.reached) byTarget[target].push_back(name);
    std::printf("%-28s %5zu keys  %s\n", name.c_str(), r.keys.size(), grade ? grade : "(no result)");
  }
  static const char* const kTargets[] = {
      "grade test 1 攻撃側完全勝利",
      "grade test 2 攻撃側勝利",
      "grade test 3 攻撃側辛勝",
      "grade test 4 防衛側辛勝",
      "grade test 5 防衛側辛勝",
      "grade test 6 防衛側完全勝利",
      "grade test 7 防衛側勝利",
      "grade test 8 防衛側辛勝",
      "grade test 9 防衛側辛勝",
      "phase title seen: 艦船自由配置モード",
      "enemy move and attack phases run",
      "phase title seen: 敵戦艦 移動フェイズ",
      "phase title seen: 敵戦艦 攻撃フェイズ",
      "phase title seen: 味方艦隊 移動フェイズ",
      "phase title seen: 味方艦隊 攻撃フェイズ",
      "phase title seen: 駆逐艦 移動フェイズ",
      "instruction pages before the first game",
      "instruction pages after Y",
      "redo question answered Y",
      "redo question answered N",
      "redo question expired",
      "a pool fired after the last unit",
      "a unit rams the battleship",
      "the battleship rams a unit",
      "battleship sunk, wreck drawn",
      "headquarters fallen",
      "replay after Y",
      "a turn of a game after Y",
      "openingDone carried into a later game",
      "mainGunsSeen carried into a game without main guns",
      "game type 1",
      "game type 2",
      "game type 3",
      "game type 4",
      "game type 5",
      "difficulty key 1",
      "difficulty key 2",
      "difficulty key 3",
      "difficulty key 4",
      "difficulty key 5",
      "message time 0",
      "message time 1",
      "message time 9",
  };
  std::printf("\n");
  int missing = 0;
  for (const char* target : kTargets) {
    const std::vector<std::string>& games = byTarget[target];
    std::string list;
    for (std::size_t i = 0; i < games.size() && i < 4; ++i) list += (i ? ", " : "") + games[i];
    if (games.size() > 4) list += ", ... (" + std::to_string(games.size()) + " games)";
    if (games.empty()) {
      list = "MISSING";
      ++missing;
    }
    std::printf("%-52s %s\n", target, list.c_str());
  }
  if (byTarget.count("grade text that fits no test")) {
    std::printf("grade text that fits no test: %s\n", byTarget["grade text that fits no test"][0].c_str());
  }
  std::printf("\n%d of %zu targets missing\n", missing, std::size(kTargets));
  return 0;
}

// ---- recording ----------------------------------------------------------------------------

int record(const fs::path& dir, std::vector<std::string> names) {
  if (names.empty()) names = gameNames(dir);
  for (const std::string& name : names) {
    std::string keys = readFile(dir / (name + ".keys"));
    corpus::Replay r = corpus::replay(keys);
    writeFile(dir / (name + ".state.json"), r.stateDump);
    writeFile(dir / (name + ".text"), r.textDump);
    writeFile(dir / (name + ".trace"), corpus::traceText(r, corpus::stepPlaces(keys)));
    std::printf("%-28s %5zu keys recorded\n", name.c_str(), r.keys.size());
  }
  return 0;
}

// ---- the searching player --------------------------------------------------------------------

// The options of one game and how the player plays it.
struct GamePlan {
  char typeKey = '1', difficultyKey = '1', timeKey = '0';
  bool instructions = false;  // read the instruction pages from the menu first
};

enum class Style {
  Sink,       // close in and fire at the weapons, then the propulsion
  LetItPass,  // keep away until the headquarters has fallen, then sink it
  Sacrifice,  // close in and hold fire: lose the fleet
  Strand,     // fire at the propulsion only, ram it when it is low
  LastRam,    // sink it, the last piece by ramming with the last unit
  Loiter,     // move at random, never fire at it: a long game
  Deadlock,   // strip its guns and missiles, then lose the fleet ramming it
};

struct Goal {
  const char* name;
  const char* what;
  std::vector<GamePlan> games;
  Style style;
  int test;             // the grade test the last game must end with (0: any, 67: 6 or 7)
  bool redoY = false;   // answer the redo question Y once in a while
  bool expire = false;  // let one redo question run out
};

const std::vector<Goal>& goals() {
  static const std::vector<Goal> kGoals = {
      {"defence-complete", "sunk with the fleet strong (test 6)", {{'2', '1', '1'}}, Style::Sink, 6},
      {"defence-victory", "sunk with the fleet weak (test 7)", {{'1', '1', '1'}}, Style::Sink, 7},
      {"attack-narrow",
       "the headquarters falls, then the battleship sinks (test 3)",
       {{'1', '1', '1'}},
       Style::LetItPass,
       3},
      {"attack-complete",
       "the headquarters falls and the fleet is lost (test 1)",
       {{'1', '5', '1'}},
       Style::Sacrifice,
       1},
      {"attack-victory",
       "the headquarters falls, the battleship gets home (test 2)",
       {{'3', '3', '1'}},
       Style::Loiter,
       2},
      {"defence-withdrawal", "the battleship turns back to the west edge (test 4)", {{'2', '1', '1'}}, Style::Sink, 4},
      {"defence-stranded",
       "fleet lost, battleship afloat without propulsion (test 5)",
       {{'1', '1', '1'}},
       Style::Strand,
       5},
      {"defence-empty-sea", "sunk by the last unit's ramming (test 8)", {{'1', '1', '1'}}, Style::LastRam, 8},
      {"defence-deadlock",
       "fleet lost, battleship afloat and going nowhere (test 9)",
       {{'1', '1', '1'}},
       Style::Deadlock,
       9},
      {"free-placement-redo",
       "free placement, a redo and an expired redo question (time 1)",
       {{'6', '2', '1'}},
       Style::Sink,
       0,
       true,
       true},
      {"replay-no-main-guns",
       "a game with main guns, Y, then type 1 difficulty 1 (time 9)",
       {{'2', '2', '9', true}, {'1', '1', '9', true}},
       Style::Sink,
       0},
      {"type3-sunk", "game type 3 on difficulty key 1, sunk (test 6 or 7)", {{'3', '1', '0'}}, Style::Sink, 67},
  };
  return kGoals;
}

int hexDistance(int c1, int r1, int c2, int r2) {
  int dc = std::abs(c1 - c2), dr = std::abs(r1 - r2);
  return std::max(dr, (dc + dr) / 2);
}

bool surface(int u) {
  UnitKind k = unitKindOf(u);
  return k == Cruiser || k == Carrier || k == Destroyer;
}

// Whether unit u may step in direction d, as the movement command tests it.
bool stepAllowed(int u, int d) {
  static const int kMine[6][3] = {{1, 0, MineRight},     {-1, 0, MineRight},    {1, -1, MineLowerLeft},
                                  {1, 1, MineUpperLeft}, {0, 0, MineUpperLeft}, {0, 0, MineLowerLeft}};
  const UnitSlot& unit = UnitTable[u];
  int tc = unit.col + kStepCol[d], tr = unit.row + kStepRow[d];
  if (tc < 1 || tc > 46 || tr < 1 || tr > 17 || unit.movesLeft < 1) return false;
  int target = Board[tc][tr];
  int mc = unit.col + kMine[d][0], mr = unit.row + kMine[d][1];
  bool mined = surface(u) && Board[mc][mr] % 10 == kMine[d][2];
  return !(target == Land || mined || target > 10);
}

// The unit the movement command offers: the one drawn in the offered colour.
int offeredUnit() {
  const std::vector<std::uint32_t>& layer = console::graphicsPixels(*console::run().window);
  std::uint32_t offered = console::graphicsColor(3);
  for (int u = 1; u <= unitCount; ++u) {
    const UnitSlot& unit = UnitTable[u];
    if (unit.defense < 1 || unit.move < 1) continue;
    int x0 = cellX(unit.col), y0 = cellY(unit.row);
    for (int y = y0 + 2; y < y0 + 18; ++y) {
      for (int x = x0 + 2; x < x0 + 18; ++x) {
        if (x >= 0 && y >= 0 && x < 640 && y < 384 &&
            layer[static_cast<std::size_t>(y) * 640 + static_cast<std::size_t>(x)] == offered) {
          return u;
        }
      }
    }
  }
  return 0;
}

int weaponsLeft() {
  int n = 0;
  for (int k = Missile; k <= DepthCharge; ++k) n += std::max<int>(0, EnemyEquipment[k].count);
  return n;
}

// A third of the battleship's starting propulsion, as its moves count it.
int propulsionThird() { return 5 * (gameType + difficulty) + 5; }

// Missiles, main and secondary guns left: without them the battleship turns home.
int gunsLeft() {
  int n = 0;
  for (int k = Missile; k <= SecondaryGun; ++k) n += std::max<int>(0, EnemyEquipment[k].count);
  return n;
}

int liveUnits() {
  int n = 0;
  for (int u = 1; u <= unitCount; ++u) n += UnitTable[u].defense >= 1;
  return n;
}

class Player {
 public:
  Player(const Goal& goal, std::uint32_t seed) : goal_(goal), rng_(seed) {
    std::uniform_real_distribution<double> d(0, 1);
    noise_ = 0.02 + 0.25 * d(rng_);
    ramChance_ = 0.1 + 0.8 * d(rng_);
    stopEarly_ = 0.3 * d(rng_);
    propulsionShare_ = 0.2 + 0.8 * d(rng_);
    rally_ = d(rng_) < 0.5;
    rallyCol_ = 30 + pick(11);
    engage_ = 1 + pick(4);
    pool_ = 0.4 * d(rng_);
  }

  // True while a redo question is left to run out: the polls of its wait
  // need no answer.
  bool waitingOut() const { return expiring_ && !expired_; }

  // The key for the wait the game is in, or 0 to let the poll pass.
  int decide(Context context, int game) {
    if (expiring_ && context != Context::Redo) expired_ = true;
    const GamePlan& plan = goal_.games[static_cast<std::size_t>(std::min<int>(game, int(goal_.games.size()) - 1))];
    switch (context) {
      case Context::Menu:
        if (plan.instructions && !readInstructions_) {
          readInstructions_ = true;
          return '2';
        }
        return '1';
      case Context::Instructions: return 'a' + pick(26);
      case Context::GameType: return plan.typeKey;
      case Context::Difficulty: return plan.difficultyKey;
      case Context::MessageTime: readInstructions_ = false; return plan.timeKey;
      case Context::Redo: return redo();
      case Context::Move: return move();
      case Context::Attack: return attack();
      case Context::Result: return 'Y';
      case Context::AnyKey:
      case Context::Unknown: return ' ';
    }
    return ' ';
  }

 private:
  const Goal& goal_;
  std::mt19937 rng_;
  double noise_, ramChance_, stopEarly_, propulsionShare_, pool_;
  bool rally_;
  int rallyCol_, engage_;
  bool readInstructions_ = false;
  bool expiring_ = false;  // letting a redo question run out
  bool expired_ = false;
  bool redone_ = false;

  int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  double draw() { return std::uniform_real_distribution<double>(0, 1)(rng_); }

  int redo() {
    if (goal_.expire && !expired_ && messageTime != 9) {
      expiring_ = true;
      return 0;
    }
    if (goal_.redoY && !redone_ && draw() < 0.5) {
      redone_ = true;
      return 'Y';
    }
    return 'N';
  }

  bool aggressive() const {
    switch (goal_.style) {
      case Style::LetItPass: return hqIntact == 0;
      case Style::Loiter: return false;
      default: return true;
    }
  }

 public:
  // Propulsion units a unit takes with it when it rams the battleship.
  static int ramValue(int u) { return unitKindOf(u) == Submarine ? UnitTable[u].defense : 1; }

  static int ramCapacity() {
    int n = 0;
    for (int v = 1; v <= unitCount; ++v) {
      if (UnitTable[v].defense >= 1 && UnitTable[v].move >= 1) n += ramValue(v);
    }
    return n;
  }

  // The unit that is to ram last: the one that takes most propulsion units.
  static int lastUnit() {
    int best = 0;
    for (int v = 1; v <= unitCount; ++v) {
      if (UnitTable[v].defense >= 1 && UnitTable[v].move >= 1 && (best == 0 || ramValue(v) >= ramValue(best))) best = v;
    }
    return best;
  }

  // What the units but the last one take when they ram.
  static int othersValue() { return ramCapacity() - (lastUnit() ? ramValue(lastUnit()) : 0); }

 private:
  bool wantsRam(int u) {
    int propulsion = EnemyEquipment[Propulsion].count;
    switch (goal_.style) {
      case Style::Strand:
        // Ram once the rams can take the rest, and every unit once it is gone.
        return propulsion < 1 || propulsion <= ramCapacity() - pick(4) || draw() < ramChance_ * 0.1;
      case Style::LastRam:
        // Without weapons left every unit but the chosen last one rams,
        // while the battleship keeps a propulsion unit for that one to take.
        if (weaponsLeft() > 0) return false;
        if (u != lastUnit()) return propulsion - ramValue(u) >= 1;
        return liveUnits() == 1 && propulsion <= ramValue(u);
      case Style::Sacrifice: return false;
      case Style::Deadlock:
        // Once nothing but depth charges is left it turns for home: ram it,
        // keeping it afloat and moving.
        // Two moves a phase (more than a third of its propulsion left, at
        // most two thirds) bounce it on the west edge from one hex and back.
        return gunsLeft() == 0 && propulsion - ramValue(u) >= propulsionThird() + 1;
      case Style::Sink:
        // The last propulsion units go faster by ramming than by fire.
        if (weaponsLeft() == 0 && propulsion <= 2 + pick(8)) return draw() < ramChance_;
        return draw() < ramChance_ * 0.05;
      default: return draw() < ramChance_ * 0.05;
    }
  }

  int move() {
    int u = offeredUnit();
    if (u == 0 || draw() < noise_) return "1346790550"[pick(10)];
    const UnitSlot& unit = UnitTable[u];
    if (!aggressive()) {
      if (goal_.style == Style::Loiter || draw() < 0.3) return "134679"[pick(6)];
      // Away from the battleship.
      int best = -1, far = hexDistance(unit.col, unit.row, enemyCol, enemyRow);
      for (int d = 0; d < 6; ++d) {
        if (!stepAllowed(u, d)) continue;
        int dist = hexDistance(unit.col + kStepCol[d], unit.row + kStepRow[d], enemyCol, enemyRow);
        if (dist > far) far = dist, best = d;
      }
      return best < 0 ? '0' : "649371"[best];
    }
    // Wait in front of the headquarters until the battleship comes near:
    // the fleet then fires together.
    bool far = hexDistance(unit.col, unit.row, enemyCol, enemyRow) > unit.range + engage_;
    if (rally_ && far && enemyCol < rallyCol_ && hqIntact == 1 && goal_.style == Style::Sink) {
      int rallyRow = 9 + (u % 5) - 2;
      int here = hexDistance(unit.col, unit.row, rallyCol_, rallyRow);
      if (here <= 1) return '0';
      std::vector<int> nearer;
      for (int d = 0; d < 6; ++d) {
        if (!stepAllowed(u, d)) continue;
        if (hexDistance(unit.col + kStepCol[d], unit.row + kStepRow[d], rallyCol_, rallyRow) < here)
          nearer.push_back(d);
      }
      if (nearer.empty()) return '0';
      return "649371"[nearer[static_cast<std::size_t>(pick(static_cast<int>(nearer.size())))]];
    }
    int dist = hexDistance(unit.col, unit.row, enemyCol, enemyRow);
    bool ram = wantsRam(u);
    if (!ram && withinReach(enemyCol, enemyRow, unit.col, unit.row, unit.range) && goal_.style != Style::Sacrifice) {
      return '0';
    }
    if (draw() < stopEarly_ * 0.2) return '0';
    std::vector<int> better;
    for (int d = 0; d < 6; ++d) {
      if (!stepAllowed(u, d)) continue;
      int tc = unit.col + kStepCol[d], tr = unit.row + kStepRow[d];
      if (tc == enemyCol && tr == enemyRow && !ram) continue;
      if (hexDistance(tc, tr, enemyCol, enemyRow) < dist) better.push_back(d);
    }
    if (better.empty()) return draw() < 0.5 ? "134679"[pick(6)] : '0';
    return "649371"[better[static_cast<std::size_t>(pick(static_cast<int>(better.size())))]];
  }

  // The unit the attack phase offers: the one drawn in the offered colour.
  static int firingUnit() { return offeredUnit(); }

  int attack() {
    if (draw() < noise_) return '1' + pick(9);
    switch (goal_.style) {
      case Style::Sacrifice:
      case Style::Loiter: return draw() < 0.5 ? '5' : '6' + pick(4);
      case Style::Deadlock: {
        for (int k = Missile; k <= SecondaryGun; ++k) {
          if (EnemyEquipment[k].count >= 1) return '0' + k;
        }
        return '4';
      }
      // Fire at the propulsion only: the weapons must stay.
      case Style::Strand: return '5';
      case Style::LastRam:
        if (weaponsLeft() > 0) {
          // Slow it down first: at one move a phase the fleet keeps up
          // with it once it turns for home.
          int u = firingUnit();
          int left = EnemyEquipment[Propulsion].count - (u ? UnitTable[u].attack : 99);
          if (EnemyEquipment[Propulsion].count > propulsionThird() && left >= othersValue() + 1 &&
              draw() < propulsionShare_) {
            return '5';
          }
          break;
        }
        {
          // Fire at the propulsion while the other units keep room to ram;
          // else at the missiles, which are gone and cannot go below none.
          int u = firingUnit();
          int left = EnemyEquipment[Propulsion].count - (u ? UnitTable[u].attack : 99);
          return left >= othersValue() + 1 ? '5' : '1';
        }
      default: break;
    }
    std::vector<int> weapons;
    for (int k = Missile; k <= DepthCharge; ++k) {
      if (EnemyEquipment[k].count >= 1) weapons.push_back(k);
    }
    if (weapons.empty() || (EnemyEquipment[Propulsion].count >= 1 && draw() < propulsionShare_ * 0.5)) return '5';
    int k = weapons[static_cast<std::size_t>(pick(static_cast<int>(weapons.size())))];
    if (draw() < 0.15 + pool_) return '5' + k;  // pool on it
    return '0' + k;
  }
};

// What a game is worth on the way to the goal (higher is nearer).
double score(const Goal& goal) {
  double weapons = weaponsLeft(), propulsion = std::max<int>(0, EnemyEquipment[Propulsion].count);
  double strength = 0;
  for (int u = 1; u <= unitCount; ++u) strength += UnitTable[u].defense >= 1 ? UnitTable[u].attack : 0;
  double lost = hqIntact == 0 ? 1 : 0;
  switch (goal.test) {
    case 6:
      return -3 * weapons - 1.5 * propulsion + 0.5 * enemyCol +
             2 * std::min<double>(strength, completeVictoryThreshold + 4) - 200 * lost;
    case 7:
    case 67: return -3 * weapons - 1.5 * propulsion + 0.5 * enemyCol - 200 * lost;
    case 3: return 100 * lost - 3 * weapons - propulsion;
    case 1: return 50 * lost - 5 * strength;
    case 2: return 100 * lost - enemyCol;
    case 4: return -enemyCol - 0.5 * propulsion + (hqIntact ? 0 : -100);
    case 9: {
      bool twoMoves = propulsion > propulsionThird() && propulsion <= 2 * propulsionThird();
      return -3 * gunsLeft() - strength + (twoMoves ? 10 : -0.5 * propulsion) + (hqIntact ? 0 : -200) +
             5 * enemyHexRepeats;
    }
    case 5: return -3 * propulsion - strength + (weapons > 0 ? 0 : -100) + (hqIntact ? 0 : -200);
    case 8:
      return -3 * weapons - 2 * std::max<double>(0, propulsion - Player::ramCapacity()) - 0.2 * strength - 200 * lost;
    default: return -3 * weapons - propulsion;
  }
}

struct Node {
  std::vector<console::ScriptStep> steps;
  double score;
  int picks = 0;
};

struct Rollout {
  std::vector<console::ScriptStep> record;
  bool success = false;
  int test = -1;
  std::vector<Node> checkpoints;
};

Rollout play(const Goal& goal, const std::vector<console::ScriptStep>& prefix, std::uint32_t seed, int maxKeys) {
  Player player(goal, seed);
  Rollout out;
  std::vector<console::ScriptStep> script = prefix;
  for (int i = 0; i < 3; ++i) script.push_back({console::ScriptStep::Kind::Wait, console::kMaxScriptWait});
  std::string text = console::formatKeyScript(script);
  int games = 0, keys = 0;
  std::string lastPhase;
  corpus::ReplayOptions options;
  options.digests = false;
  options.record = true;
  options.observer = [&](const corpus::Replay& sofar, bool waiting) {
    console::Run& r = console::run();
    if (waiting || r.feed.next <= prefix.size()) {
      if (waiting && sofar.keys.back().code == 'Y' && grade && contextOf(screenLines()) == Context::Result) ++games;
      return;
    }
    // In a redo wait left to run out, look at the screen now and then only.
    if (player.waitingOut() && redoWaitPolls != 0) return;
    std::vector<std::string> s = screenLines();
    Context context = contextOf(s);
    std::string phase = phaseOf(s);
    if (context == Context::Move && phase == "味方艦隊 移動フェイズ" && lastPhase != phase) {
      out.checkpoints.push_back({console::recordedSteps(), score(goal)});
    }
    lastPhase = phase;
    if (context == Context::Result) {
      if (games + 1 >= static_cast<int>(goal.games.size())) {
        out.test = gradeTest();
        // A goal of 67 takes either grade of a sunk battleship.
        out.success = goal.test == 0 || out.test == goal.test || (goal.test == 67 && (out.test == 6 || out.test == 7));
        out.record = console::recordedSteps();
        throw console::ProgramEnd{console::EndReason::ScriptEnded};
      }
    }
    if (++keys > maxKeys) {
      out.record = console::recordedSteps();
      throw console::ProgramEnd{console::EndReason::ScriptEnded};
    }
    int key = player.decide(context, games);
    if (key) console::appendKey(static_cast<std::uint8_t>(key));
  };
  corpus::replay(text, options);
  return out;
}

std::vector<console::ScriptStep> stepsOf(const std::string& text) { return console::parseKeyScript(text); }

// The recorded keys without the one empty poll before each key that the
// player's way of answering leaves; kept only when the shorter script
// replays to the same end.
std::string tidy(const std::vector<console::ScriptStep>& steps) {
  std::string full = console::formatKeyScript(steps);
  std::vector<console::ScriptStep> shorter;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    bool lone = steps[i].kind == console::ScriptStep::Kind::Wait && steps[i].value == 1;
    if (lone && i + 1 < steps.size() && steps[i + 1].kind != console::ScriptStep::Kind::Wait) continue;
    shorter.push_back(steps[i]);
  }
  while (!shorter.empty() && shorter.back().kind == console::ScriptStep::Kind::Wait) shorter.pop_back();
  std::string tidied = console::formatKeyScript(shorter);
  corpus::ReplayOptions options;
  options.digests = false;
  corpus::Replay a = corpus::replay(full, options), b = corpus::replay(tidied, options);
  // The redo question counts the polls of its wait: one fewer before its
  // answer is the only trace the shorter script may leave.
  auto withoutWaitCounts = [](std::string dump) {
    for (const char* name : {"\"redoWaitPolls\"", "\"redoWaitTicks\""}) {
      std::size_t at = dump.find(name);
      if (at != std::string::npos) dump.erase(at, dump.find('\n', at) - at);
    }
    return dump;
  };
  bool sameKeys = a.keys.size() == b.keys.size();
  for (std::size_t i = 0; sameKeys && i < a.keys.size(); ++i) sameKeys = a.keys[i].code == b.keys[i].code;
  bool same = sameKeys && withoutWaitCounts(a.stateDump) == withoutWaitCounts(b.stateDump) && a.textDump == b.textDump;
  std::printf("tidied script %s\n", same ? "replays alike: kept" : "differs: the full one is kept");
  return same ? tidied : full;
}

void onHang(int) {
  static const char kMessage[] = "corpus_tool: a game went on without reading a key for a minute\n";
  if (::write(2, kMessage, sizeof kMessage - 1) < 0) std::_Exit(3);
  std::_Exit(3);
}

int search(const std::string& goalName, const fs::path& file, std::uint32_t seed, int rollouts) {
  const Goal* goal = nullptr;
  for (const Goal& g : goals()) {
    if (goalName == g.name) goal = &g;
  }
  if (!goal) {
    std::fprintf(stderr, "unknown goal %s (corpus_tool goals lists them)\n", goalName.c_str());
    return 2;
  }
  std::signal(SIGALRM, onHang);
  std::mt19937 rng(seed);
  std::vector<Node> archive;
  int tests[10] = {};
  for (int i = 0; i < rollouts; ++i) {
    std::vector<console::ScriptStep> prefix;
    Node* from = nullptr;
    if (archive.empty() || rng() % 5 == 0) {
      prefix.push_back({console::ScriptStep::Kind::Time, static_cast<int>(rng() % 86400)});
    } else {
      std::sort(archive.begin(), archive.end(),
                [](const Node& a, const Node& b) { return a.score - 0.3 * a.picks > b.score - 0.3 * b.picks; });
      std::size_t top = std::min<std::size_t>(archive.size(), 24);
      std::size_t at = static_cast<std::size_t>(std::pow(std::uniform_real_distribution<double>(0, 1)(rng), 2) *
                                                static_cast<double>(top));
      from = &archive[std::min(at, top - 1)];
      ++from->picks;
      prefix = from->steps;
    }
    // A game that stops polling the keyboard never ends: give up on it.
    ::alarm(60);
    Rollout r = play(*goal, prefix, rng(), 6000);
    ::alarm(0);
    if (r.test >= 0) ++tests[r.test];
    if (std::getenv("CORPUS_LAST")) writeFile(std::getenv("CORPUS_LAST"), console::formatKeyScript(r.record));
    if (r.success) {
      std::printf("goal %s reached in rollout %d (grade test %d)\n", goal->name, i + 1, r.test);
      writeFile(file, tidy(r.record));
      return 0;
    }
    for (Node& n : r.checkpoints) archive.push_back(std::move(n));
    if (archive.size() > 4000) {
      std::sort(archive.begin(), archive.end(), [](const Node& a, const Node& b) { return a.score > b.score; });
      archive.resize(2000);
    }
    if ((i + 1) % 100 == 0) {
      double best = -1e9;
      for (const Node& n : archive) best = std::max(best, n.score);
      std::printf("%d rollouts, %zu checkpoints, best score %.1f, last test %d\n", i + 1, archive.size(), best, r.test);
      std::fflush(stdout);
    }
  }
  if (std::getenv("CORPUS_BEST") && !archive.empty()) {
    auto best = std::max_element(archive.begin(), archive.end(),
                                 [](const Node& a, const Node& b) { return a.score < b.score; });
    writeFile(std::getenv("CORPUS_BEST"), console::formatKeyScript(best->steps));
  }
  std::printf("goal %s not reached in %d rollouts; results by grade test:", goal->name, rollouts);
  for (int t = 0; t <= 9; ++t) std::printf(" %d:%d", t, tests[t]);
  std::printf("\n");
  return 1;
}

int usage() {
  std::fprintf(stderr,
               "usage: corpus_tool record DIR [NAME...]\n"
               "       corpus_tool coverage DIR\n"
               "       corpus_tool random SEED KEYS FILE\n"
               "       corpus_tool search GOAL FILE [--seed S] [--rollouts N]\n"
               "       corpus_tool goals\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.empty()) return usage();
  try {
    const std::string& mode = args[0];
    if (mode == "record" && args.size() >= 2) {
      return record(args[1], std::vector<std::string>(args.begin() + 2, args.end()));
    }
    if (mode == "coverage" && args.size() == 2) return coverage(args[1]);
    if (mode == "random" && args.size() == 4) {
      writeFile(args[3], test::makeGameScript(static_cast<std::uint32_t>(std::stoul(args[1])), std::stoi(args[2])));
      return 0;
    }
    if (mode == "tidy" && args.size() == 3) {
      writeFile(args[2], tidy(stepsOf(readFile(args[1]))));
      return 0;
    }
    if (mode == "goals") {
      for (const Goal& g : goals()) std::printf("%-22s %s\n", g.name, g.what);
      return 0;
    }
    if (mode == "search" && args.size() >= 3) {
      std::uint32_t seed = 1;
      int rollouts = 2000;
      for (std::size_t i = 3; i + 1 < args.size(); i += 2) {
        if (args[i] == "--seed")
          seed = static_cast<std::uint32_t>(std::stoul(args[i + 1]));
        else if (args[i] == "--rollouts")
          rollouts = std::stoi(args[i + 1]);
        else
          return usage();
      }
      return search(args[1], args[2], seed, rollouts);
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "corpus_tool: %s\n", e.what());
    return 2;
  }
  return usage();
}
