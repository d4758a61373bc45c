// Writes the seed corpus of the parameter-file fuzz target: parameter-definition files with a
// block of every parameter class the analysis layer reads, blocks of another survey, damaged
// blocks, a statistics list of unknown statistics only, and layer selections. The second argument
// names the fuzzer's working corpus, emptied here so that every run starts from the seeds alone.
#include <fstream>
#include <string>

#include "fuzz/corpus_folders.h"

using namespace quin;

namespace {

const char* const kHead =
    "// Tabulon parameter definitions file.\r\n"
    "// Do not change - may not function properly.\r\n\r\n"
    "signature = \"{BF2AC92A-CCC0-43FF-B261-F17C803F3A0C}\";\r\nversion = 1;\r\n\r\n";

const char* const kSeeds[] = {
    "def varList\r\n  survey = s1@ns;\r\n  name = \"Q\";\r\n  total = 1;\r\n"
    "  splitResponseAxes = 1;\r\n  question = freq;\r\nend;\r\n"
    "def responseAxis\r\n  survey = s1@ns;\r\n  id = often;\r\nend;\r\n",
    "def varList\r\n  survey = s1@ns;\r\n  list = sex, age, nosuch, x@other@ns;\r\n  selected = "
    "3;\r\n"
    "end;\r\n",
    "def waveList\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    GUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"
    "    list = w5, w4;\r\n    last = 2;\r\n    rolled = 3;\r\n  end;\r\n"
    "  def subpar\r\n    GUID = \"{3991C166-F2A3-4C70-B115-FB13D7491403}\";\r\n"
    "    list = w3, w1;\r\n    grouped = 1;\r\n    hidden = 0;\r\n    expanded = 0;\r\n"
    "    name = \"Odd\";\r\n    rolled = 1;\r\n  end;\r\n"
    "  def subpar\r\n    all = 1;\r\n    rolled = 2147483647;\r\n  end;\r\nend;\r\n",
    "def statList\r\n  survey = s1@ns;\r\n  list = cntA, pctCol, meanRow, bogus;\r\n"
    "  excludeSysMis = 1;\r\n  colMargins = 1;\r\n  rowMargins = 1;\r\n  showPctSign = 1;\r\n"
    "  showCodesForMeans = 0;\r\n  sigLevel = $9A9999999999A93F;\r\n  recsetDiff = 1;\r\n"
    "  sigMeans = 1;\r\n  sigMeansDim = 0;\r\n  sigMeansDir = 1;\r\n  sigMeansNOn = 1;\r\n"
    "  sigMeansNPos = 2;\r\n  sigPct = 1;\r\n  decPlacesPct = 3;\r\n  decPlacesMeans = 4;\r\n"
    "  hideRowsCols = 2;\r\nend;\r\n",
    "def base\r\n  survey = s1@ns;\r\n  list = result, baseA, baseW, recset;\r\n"
    "  show = 1, 0, 2, 1;\r\n  baseDiff = 1;\r\nend;\r\n",
    "def statList\r\n  survey = other@ns;\r\n  list = cntA;\r\n  def nested x = 1; end;\r\nend;\r\n"
    "def base list = result; end;\r\n"
    "def waveList survey = S1@NS; def subpar list = w2; bogus = 1; end; end;\r\n",
    // Every statistic unknown: the list is left empty.
    "def statList\r\n  survey = s1@ns;\r\n  list = bogus;\r\n  sigPct = 1;\r\nend;\r\n",
    // Price lists: a default position, an unknown title, a negative price.
    "def priceLists\r\n  survey = s1@ns;\r\n"
    "  def priceList\r\n    objectID = a;\r\n    default = 1;\r\n"
    "    def price\r\n      name = \"Weekday\";\r\n      price = 12.50;\r\n"
    "      days = mon:fri;\r\n      default = 1;\r\n    end;\r\n"
    "    def price\r\n      name = \"Saturday\";\r\n      price = 20.00;\r\n"
    "      days = sat;\r\n    end;\r\n  end;\r\n"
    "  def priceList objectID = zz; default = 7; def price price = -3; end; end;\r\n"
    "end;\r\n",
    // The titles a report chooses, with the prices and insertions that follow them.
    "def pressTitles\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = a, b, c;\r\n    days = mon:wed, sat;\r\n  end;\r\nend;\r\n"
    "def parPriceList\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n"
    "    def parPrice\r\n      objectID = a;\r\n      price = 9.50;\r\n      day = tue;\r\n"
    "    end;\r\n"
    "    def parPrice objectID = c; def price price = 3.25; end; end;\r\n"
    "    def parPrice objectID = b; day = sat; price = 1e300; end;\r\n"
    "  end;\r\nend;\r\n"
    "def parInserts\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n"
    "    def inserts\r\n      objectID = a;\r\n      noi = 250;\r\n      day = wed;\r\n"
    "    end;\r\n"
    "    def inserts objectID = b; noi = -3; day = sun; end;\r\n"
    "  end;\r\nend;\r\n",
    // A radio plan: days and quarter-hours as codes, as start times of older files (unquoted
    // and quoted), and texts that name no slot.
    "def parInsertsRadio\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n"
    "    def inserts\r\n      objectID = r1;\r\n      noi = 2;\r\n      days = sat,sun;\r\n"
    "      Qs = Q1, Q21, Q22, Q96;\r\n    end;\r\n"
    "    def inserts objectID = r1; Qs = 00:00, 05:00, \"05:15\", 23:45; end;\r\n"
    "    def inserts objectID = r2; Qs = 24:00, 05:10, morning, Q0, Q97; noi = 101; end;\r\n"
    "  end;\r\nend;\r\n",
    // Press indicators in their "ind" blocks: the default parameters, a code list of
    // parameters, an unknown indicator, an unknown key and parameters of an indicator without
    // parameter codes.
    "def pressInds\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n"
    "    def ind\r\n      id = reach;\r\n    end;\r\n"
    "    def ind\r\n      id = fd;\r\n      parameters = 1, 3 : 5, >= 4;\r\n    end;\r\n"
    "  end;\r\n"
    "  def subpar\r\n"
    "    def ind id = gone; parameters = 2; end;\r\n"
    "    def ind parameters = 1; id = fd; colour = red; end;\r\n"
    "    def ind id = reach; parameters = male, 7; end;\r\n"
    "  end;\r\nend;\r\n",
    // Radio stations with a sub-total and an unknown station; quarter-hour segments that wrap
    // past midnight, slots outside the day and a segment size past it; weekdays with a name
    // that is no key; places and sources with unknown rows; indicators one of which is none.
    "def radioStations\r\n  survey = s1@ns;\r\n  subTotal = 1;\r\n"
    "  def subpar\r\n    list = r1, r2, zz;\r\n    grouped = 1;\r\n  end;\r\n"
    "  def subpar list = r2; end;\r\nend;\r\n"
    "def radioQuarters\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = Q95, Q21, Q22, Qx, Q0, Q97;\r\n    segSize = 4;\r\n"
    "    startHour = 5;\r\n  end;\r\n"
    "  def subpar list = Q1; segSize = 2147483647; startHour = -7; end;\r\nend;\r\n"
    "def radioDays\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = mon, tue, wed, Monday, SUN;\r\n  end;\r\nend;\r\n"
    "def radioPlaces\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = home, car, nowhere;\r\n  end;\r\nend;\r\n"
    "def radioSources\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = rso, web, sat, cab;\r\n  end;\r\nend;\r\n"
    "def radioInds\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = share, avgQ, SPO, gone;\r\n  end;\r\nend;\r\n",
    // Television: stations, a whole-day segment, the weekend and indicators.
    "def tvStations\r\n  survey = s1@ns;\r\n  subTotal = 1;\r\n"
    "  def subpar\r\n    list = tv1, tv2, r1;\r\n  end;\r\nend;\r\n"
    "def tvQuarters\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = Q96, Q48;\r\n    segSize = 48;\r\n  end;\r\nend;\r\n"
    "def tvDays\r\n  survey = s1@ns;\r\n  def subpar\r\n    list = sat, sun;\r\n  end;\r\nend;\r\n"
    "def tvInds\r\n  survey = s1@ns;\r\n"
    "  def subpar\r\n    list = amr, shr, RCH, share;\r\n  end;\r\nend;\r\n",
    // Circulation data: entries with and without weekday and region, an entry without wave, an
    // unknown key and block inside an entry, figures at the integer limits.
    "def zkdp\r\n  survey = s1@ns;\r\n"
    "  def element\r\n    title = a;\r\n    wave = w1;\r\n    day = tue;\r\n"
    "    region = North;\r\n    circulation = 1200;\r\n    issues = 4;\r\n    sales = 900;\r\n"
    "  end;\r\n"
    "  def element day = sat; title = b; wave = w2; sales = 2147483647; end;\r\n"
    "  def element title = c; circulation = 5; end;\r\n"
    "  def element title = a; colour = red; wave = w1; def note x = 1; end; issues = -3; end;\r\n"
    "end;\r\n",
    // Optimisation limits with their addresses.
    "def optimization\r\n  survey = s1@ns;\r\n"
    "  def element\r\n    expr = max 12.5;\r\n    def dataInfo\r\n"
    "      def dataInfoStat stat = cntW; end;\r\n"
    "      def dataInfooptimization end;\r\n    end;\r\n  end;\r\n"
    "  def element\r\n    expr = 1, 3 : 4, >= 10;\r\n    def dataInfo\r\n"
    "      def dataInfooptimization parentParIndex = 0; end;\r\n"
    "      def dataInfoQuestion question = sex; end;\r\n    end;\r\n  end;\r\n"
    "  def element expr = min; end;\r\nend;\r\n",
};

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path Seeds, Work;
  if (!PrepareCorpusFolders(
          argc, argv, 2, "quin_parfile_seeds <seed folder> <working corpus folder>", Seeds, Work))
    return 2;
  int N = 0;
  for (const char* S : kSeeds)
    std::ofstream(Seeds / ("parfile" + std::to_string(N++)), std::ios::binary) << kHead << S;
  // Every block in one file, and the blocks without the file head.
  std::string All = kHead;
  for (const char* S : kSeeds) All += S;
  std::ofstream(Seeds / "parfile_all", std::ios::binary) << All;
  std::ofstream(Seeds / "parfile_headless", std::ios::binary)
      << All.substr(std::string(kHead).size());
  return 0;
}
