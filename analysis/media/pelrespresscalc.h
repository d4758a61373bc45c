// The press computation of a table cell: the readership of the cell's titles among its
// respondents, means of indicator columns, gross rating points and impressions, the costs of a
// media plan, contact distributions and reach, and the figures of outside circulation data.
//
// The cell computation calls these operations in a fixed order through the press medium
// (pelrespressmedium.h): the respondent selection narrows the cell's case mask, a value operation
// leaves the weighted numerator in the cell's Value and its bases in BaseA and BaseW, and the
// cases it left out for missing data are added to the excluded count and weight. The caller
// divides by the weighted base (or, for the estimate and for gross impressions, also
// multiplies by the weight's population). No operation raises: what cannot be computed sets
// the cell's no-data ("--"), empty or not-defined ("!DEF") flag.
#pragma once

#include <memory>

#include "analysis/pelreselem.h"

namespace quin {

class TGimPressInd;
class TPelRes;
class TPelResManager;
class TPelResMediaCells;

// The cell has a press element (titles, indicator, insertions or prices).
bool HasPressElem(const TPelRes& Cell);
// A cell with press elements is complete with a titles and an indicator element; a cell
// without them is incomplete when its media statistic shows a press indicator.
bool PressCellComplete(const TPelRes& Cell);
// The respondent selection of a by-respondent indicator of Elems, for each press titles
// element of Elems: Mask keeps the respondents who gave the indicator's answer for at least
// one title of the element. Count and Weight (the excluded cases) are set to 0. True when a
// selection applied.
bool PressSelectCases(TPelRes& Cell, const TPelResElemList& Elems, TPelFlags& Mask, double& Count,
                      double& Weight);
// The direct values of the cell's indicator Ind (of its indicator element), each asked in turn:
// the direct value of the insertion indicators (number of insertions, cost of the insertions,
// cost per insertion); False when Ind is not of that family.
bool PressInsertionValue(TPelRes& Cell, const TGimPressInd& Ind);
// The direct value of an indicator of a class that a plug-in registered with its value
// (RegisterPelPressInd), asked before the built-in direct values: the bases show "--" when the
// plug-in's value took the cell. False for other indicators and when the plug-in's value leaves
// the cell.
bool PressPlugInValue(TPelRes& Cell, const TGimPressInd& Ind);
// The direct value of the circulation indicators from the survey's circulation data; False
// unless the press definition allows distribution data and the indicator is a circulation one.
bool PressZKDPValue(TPelRes& Cell, const TGimPressInd& Ind);
// The press definition of the cell's survey allows distribution data (circulation figures).
bool PressHasZKDP(const TPelRes& Cell);
// The circulation (Sales: the sales) of the cell's title records from the survey's
// circulation data; sets the cell's no-data flag when no entry of the data contributed.
double PressZKDPSum(TPelRes& Cell, bool Sales);
// One titles element and an indicator of the contact-distribution family: the table's manager
// prepares the reading data for the cell.
bool PressDistributionApplies(const TPelRes& Cell);
// The manager's reading probabilities, with the contact distributions of the insertion counts
// of the cell's insertion plan (one insertion without plan).
void PreparePressData(TPelResManager& Manager, TPelRes& Cell);
// The contact-distribution indicators (frequency distributions, reach, average frequency and
// the reach costs) over the cases of Mask; False for other indicators.
bool PressDistributionValue(TPelRes& Cell, TPelFlags& Mask, double& Count, double& Weight);
// The indicators that are means of columns over titles and weekdays (average readership, gross
// rating points and impressions, their costs, readers per circulation) over the cases of Mask;
// False for by-respondent indicators and without press definition or indicator element.
bool PressMeanValue(TPelRes& Cell, TPelFlags& Mask, double& Count, double& Weight);
// The plan's insertions over the title records and their weekdays (1 where the plan has none).
double PressInsertionSum(TPelRes& Cell);
// The plan's cost over the title records and their weekdays: the price of each, multiplied by
// its insertions when WithInsertions is set and the plan has an entry for it.
double PressCostSum(TPelRes& Cell, bool WithInsertions);
// The cell's press indicator is a gross-impressions indicator.
bool HasPressGIIndicator(const TPelRes& Cell);

// The press cells of a table computed together: cells of one titles element and one mean-type
// or contact-distribution indicator that no by-respondent selection narrows. A cell of a
// by-respondent indicator is counted by the table computation over its titles' selections,
// each made once per table (the result manager keeps them).
std::unique_ptr<TPelResMediaCells> NewPressTableCells(TPelResManager& Manager);

// Rounds to the nearest whole number, halves to the even one.
double PressRoundHalfEven(double X);

}  // namespace quin
