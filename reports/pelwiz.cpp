/*
 * Keeps the catalogue of template kinds and builds each survey's list of templates. The catalogue
 * has three parts: a text table indexed by kind, a slot array that start-up code fills through
 * RegisterWizClass, and TPelWizClass records that answer class-level questions and create
 * templates. TPelWiz holds a template's parameter list and gives kinds the helpers they use to add
 * parameters and lay out tables. TPelWizList creates one template per offered kind, in page order.
 * TPelWizBuilder first builds the list and copies its parameters into the survey, then trims the
 * list for the survey's mode.
 */
#include "reports/pelwiz.h"

#include "analysis/pelpargroups.h"
#include "analysis/pelparstats.h"
#include "analysis/pelparwaves.h"
#include "analysis/pelsurvey.h"
#include "base/langmanager.h"
#include "base/text.h"
#include "reports/pelrepanalysis.h"
#include "reports/peltable.h"
#include "surveykit/gimdata.h"
#include "surveykit/gimwaves.h"
#include "surveykit/merenviron.h"

namespace quin {

QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWiz, TOrvObject)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizGen, TPelWiz)
QUIN_IMPLEMENT_ABSTRACT_CLASS(TPelWizList, TOrvObjectList)

// ---- The catalogue

const std::array<TPelWizKindTexts, WizKindCount> PelWizKindTexts = {{
    {0, "<PLK>Tabele jednowymiarowe<ENU>Frequencies"},
    {3, "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"},
    {3, "<PLK>Porównanie grup docelowych<ENU>Compare target groups"},
    {1, "<PLK>Tabele dwuwymiarowe<ENU>Cross-tabs"},
    {2, "<PLK>Porównanie fal<ENU>Compare waves"},
    {15, "<PLK>Pytania złożone<ENU>Complex questions"},
    {1, "<PLK>Tabela rozkładów + średnich<ENU>Cross-tabs + means"},
    {22, "<PLK>Słuchalność<ENU>Audience"},
    {22, "<PLK>Ranking<ENU>Ranking"},
    {24, "<PLK>Porównanie fal<ENU>Compare waves"},
    {25, "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"},
    {25, "<PLK>Porównanie grup docelowych<ENU>Compare target groups"},
    {23, "<PLK>Współsłuchalność<ENU>Colistening"},
    {27, "<PLK>Struktura<ENU>Structure"},
    {27, "<PLK>Słuchalność przez pytania<ENU>Audience x questions"},
    {24, "<PLK>Słuchalność w dniach tygodnia<ENU>Audience by days of the week"},
    {26, "<PLK>Słuchalność w kwadransach<ENU>Listening by quarters"},
    {27, "<PLK>Miejsca słuchania<ENU>Listening by places"},
    {27, "<PLK>Źródła sygnału<ENU>Signal sources"},
    {6, "<PLK>Media-plan<ENU>Media-plan"},
    {7, "<PLK>Czytelnictwo<ENU>Readership"},
    {7, "<PLK>Ranking<ENU>Ranking"},
    {9, "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"},
    {9, "<PLK>Porównanie grup docelowych<ENU>Compare target groups"},
    {8, "<PLK>Porównanie fal<ENU>Compare waves"},
    {10, "<PLK>Współczytelnictwo<ENU>Coreadership"},
    {11, "<PLK>Struktura<ENU>Structure"},
    {11, "<PLK>Czytelnictwo przez pytania<ENU>Readership x questions"},
    {12, "<PLK>Analiza cenowa<ENU>Price analysis"},
    {13, "<PLK>Media-plan<ENU>Media-plan"},
    {14, "<PLK>Optymalizator media-planów<ENU>Media-plan optimizer"},
    {21, "<PLK>Oglądalność<ENU>Audience"},
    {21, "<PLK>Ranking<ENU>Ranking"},
    {17, "<PLK>Porównanie fal<ENU>Compare waves"},
    {18, "<PLK>Porównanie dwóch grup docelowych<ENU>Compare two target groups"},
    {18, "<PLK>Porównanie grup docelowych<ENU>Compare target groups"},
    {16, "<PLK>Współoglądalność<ENU>Coviewing"},
    {20, "<PLK>Struktura<ENU>Structure"},
    {20, "<PLK>Oglądalność przez pytania<ENU>Audience x questions"},
    {17, "<PLK>Oglądalność w dniach tygodnia<ENU>Audience by days of the week"},
    {19, "<PLK>Oglądalność w kwadransach<ENU>Audience by quarters"},
    {19, "<PLK>Oglądalność po dniach i w kwadransach<ENU>Audience by days and quarters"},
}};

namespace {

// Filled at start-up, read afterwards.
std::array<const TPelWizClass*, WizKindCount>& WizClasses() {
  // Value-initialised, so every slot starts null. A kind that no class registers therefore stays
  // unavailable. Because the array is a function-local static, it exists on first use, even when
  // registration from another translation unit runs first.
  static std::array<const TPelWizClass*, WizKindCount> A{};
  return A;
}

}  // namespace

void RegisterWizClass(const TPelWizClass& Class) { SetWizClass(Class.Kind, &Class); }

// Out-of-range kinds install nothing and return null. Passing a null Class empties the slot, and
// the old pointer is returned so the caller can restore it.
const TPelWizClass* SetWizClass(int Kind, const TPelWizClass* Class) {
  if (Kind < 0 || Kind >= WizKindCount) return nullptr;
  const TPelWizClass* Old = WizClasses()[static_cast<size_t>(Kind)];
  WizClasses()[static_cast<size_t>(Kind)] = Class;
  return Old;
}

const TPelWizClass* FindWizClass(int Kind) {
  return Kind >= 0 && Kind < WizKindCount ? WizClasses()[static_cast<size_t>(Kind)] : nullptr;
}

const std::string& EPelNoValidWizards::DefaultTemplate() {
  // Built once on first use and shared by every exception of this type.
  static const std::string T = Cp1250("<PLK>Brak dopuszczalnych kreatorów.<ENU>No valid wizards.");
  return T;
}
EPelNoValidWizards::EPelNoValidWizards() : EOrvException(DefaultTemplate()) {}

// ---- TPelWiz

TPelWiz::TPelWiz(TPelSurvey* ASurvey)
    : ParList(std::make_unique<TPelParList>(ASurvey)), Survey(ASurvey) {}

// Only ParList is copied deeply. BasedOn, Survey and Weight are plain pointers, so the copy and
// the source refer to the same objects.
TPelWiz::TPelWiz(const TPelWiz& Source)
    : TOrvObject(Source),
      BasedOn(Source.BasedOn),
      ParList(std::make_unique<TPelParList>(*Source.ParList)),
      Survey(Source.Survey),
      Weight(Source.Weight) {}

TPelWiz::~TPelWiz() = default;

TPelPar* TPelWiz::AddPar(std::unique_ptr<TPelPar> Par) { return ParList->AddPar(std::move(Par)); }

TPelParGroups* TPelWiz::AddGroupsParameter() {
  // The pointer stays valid because ParList owns the new parameter.
  return static_cast<TPelParGroups*>(AddPar(New<TPelParGroups>(Survey)));
}

TPelParGroups* TPelWiz::AddGroupsParameterVariant() {
  // The call is qualified, so it uses this class's version even where a subclass overrides
  // AddGroupsParameter.
  TPelParGroups* G = TPelWiz::AddGroupsParameter();
  G->SetPaneVariant(1);
  return G;
}

TPelParGroups* TPelWiz::AddTwoGroupsParameters() {
  // The first parameter stays in ParList and only the second is returned. Both calls skip subclass
  // overrides.
  TPelWiz::AddGroupsParameter();
  return TPelWiz::AddGroupsParameter();
}

TPelPar* TPelWiz::AddWavesParameter() {
  // Nothing is added without a survey, without waves, or with a single wave. Callers must handle
  // the null result.
  if (!Survey || !Survey->Waves || Survey->Waves->Count() <= 1) return nullptr;
  return AddPar(New<TPelParWaves>(Survey));
}

std::string TPelWiz::GetName() const {
  // The index is the kind's number. A kind outside 0..41 yields an empty name and does not read
  // past the table.
  const TPelWizKindTexts* T =
      Kind() >= 0 && Kind() < WizKindCount ? &PelWizKindTexts[Kind()] : nullptr;
  return T ? Cp1250(T->Name) : std::string();
}

std::string TPelWiz::GetTranslatedName() const {
  return CurrentLangManager().TranslateText(GetName());
}

void TPelWiz::MergeGroupsParameters(TPelRepElemAnalysis& Analysis) {
  // This tests the template's own list, but the work below runs on the analysis's parameters.
  if (!ParList) return;
  TPelParList& L = *Analysis.Parameters;
  // The lookups pass false where FindPar passes true. Index 0 and index 1 are the first and second
  // matches.
  auto* G1 = static_cast<TPelParGroups*>(L.FindByClass(TPelParGroups::StaticClass(), false, 0));
  auto* G2 = static_cast<TPelParGroups*>(L.FindByClass(TPelParGroups::StaticClass(), false, 1));
  if (!G1 || !G2 || !G1->SubPars || !G2->SubPars) return;
  // An empty first parameter gets one default group before the merge, so the groups from G2 follow
  // it.
  if (G1->SubParCount() == 0) G1->AddSubPar(G1->NewSubPar(nullptr));
  // The move is skipped only when G1 already holds two or more groups and G2 holds none. For
  // example, G1 with 1 group and G2 with 0: G2 gets a default group, which moves over, so G1 ends
  // with 2. With G1 at 3 groups and G2 at 0, G1 is left unchanged.
  if (!(G1->SubParCount() >= 2 && G2->SubParCount() == 0)) {
    if (G2->SubParCount() == 0) G2->AddSubPar(G2->NewSubPar(nullptr));
    // G2's list lets go of its groups, which G1 takes over in order.
    G2->SubPars->OwnsObjects = false;
    while (G2->SubParCount() > 0) {
      // Delete does not free the item while OwnsObjects is off. The raw pointer can then be handed
      // to G1 without being freed twice.
      TPelSubPar* Sub = G2->SubPar(0);
      G2->SubPars->Delete(0);
      G1->AddSubPar(std::unique_ptr<TPelSubPar>(Sub));
    }
    G2->SubPars->OwnsObjects = true;
  }
  // The variant is read here because G2 is destroyed on the next lines.
  const uint8_t G2Variant = G2->GetPaneVariant();
  G2->SubPars->Clear();
  L.DeleteWithDependants(L.IndexOf(G2));
  // G1 shows the multi-group pane if either parameter already did or if G1 is not simple.
  if (G2Variant == 1 || G1->GetPaneVariant() == 1 || !G1->IsSimple()) G1->SetPaneVariant(1);
}

TPelRepElemTable& TPelWiz::NewTable(TPelRepElemAnalysis& Analysis) {
  auto T = New<TPelRepElemTable>(&Analysis, Analysis.Survey);
  auto* Table = static_cast<TPelRepElemTable*>(Analysis.AddChild(std::move(T)));
  // Empty parameters are removed only after the table exists. Lookups made afterwards see only the
  // remaining ones, so indexes can shift.
  Analysis.Parameters->RemoveEmpty();
  return *Table;
}

TPelRepElemTable& TPelWiz::NewTable(TPelRepElemAnalysis& Analysis, TParClasses Layers,
                                    TParClasses Cols, TParClasses Rows) {
  // The parameters are found once the empty ones are gone.
  return LayOut(NewTable(Analysis), Analysis, Layers, Cols, Rows);
}

TPelRepElemTable& TPelWiz::LayOut(TPelRepElemTable& Table, const TPelRepElemAnalysis& Analysis,
                                  TParClasses Layers, TParClasses Cols, TParClasses Rows) {
  // Only the first parameter of each exact class is used. A null result from FindPar is passed on
  // to the table as it is.
  for (const ClassInfo* C : Layers) Table.AddLayerPar(FindPar(Analysis, *C, 0), true);
  for (const ClassInfo* C : Cols) Table.AddColPar(FindPar(Analysis, *C, 0), true);
  for (const ClassInfo* C : Rows) Table.AddRowPar(FindPar(Analysis, *C, 0), true);
  return Table;
}

TPelPar* TPelWiz::FindPar(const TPelRepElemAnalysis& Analysis, const ClassInfo& Class, int N) {
  return Analysis.Parameters->FindByClass(Class, true, N);
}

std::string TPelWiz::Describe(std::string_view Utf8) {
  // The UTF-8 source text is converted to CP1250 before translation, matching the other texts.
  return CurrentLangManager().TranslateText(Cp1250(Utf8));
}

TPelParStats* TPelWiz::AddMediaStats(const std::vector<const ClassInfo*>& StatClasses,
                                     bool BothMargins) {
  auto P = New<TPelParStats>(Survey);
  P->AddStats(StatClasses);
  P->ColMargins = BothMargins;
  P->RowMargins = BothMargins;
  // The parameter is marked NotAsked, which the plain statistics helper of the general kinds does
  // not set.
  P->NotAsked = true;
  return static_cast<TPelParStats*>(AddPar(std::move(P)));
}

void TPelWiz::SortRows(TPelRepElemAnalysis& Analysis, int Col, int Order) {
  auto* T = Analysis.ChildCount() > 0 ? As<TPelRepElemTable>(Analysis.Child(0)) : nullptr;
  // The sort is skipped when the analysis has no children or its first child is not a table. It is
  // also skipped when Col is not a visible column: with 3 visible columns, Col 3 or higher does
  // nothing.
  if (!T || T->VisibleColCount() <= Col) return;
  // The sort is applied only when the new key is accepted.
  if (T->NewSortKey(1, Col, Order)) T->ApplySort();
}

// ---- Families

std::string TPelWizGen::GetFamilyCaption() const {
  return TranslateLiteral("<PLK>Analizy ogólne<ENU>General analyses");
}

// ---- TPelWizList

TPelWizList::TPelWizList(TPelSurvey* ASurvey, const std::array<bool, WizKindCount>& AEnabled)
    : TOrvTypedList(true), Enabled(AEnabled), Survey(ASurvey) {
  // Computed once so that every kind checks the same wave condition.
  const bool SeveralWaves = Survey && Survey->Waves && Survey->Waves->Count() > 1;
  auto AddKinds = [&](std::initializer_list<int> Kinds) {
    for (int K : Kinds) AddKind(K, SeveralWaves);
  };
  // The order of these calls sets the page order. The press kinds are listed out of numeric order
  // on purpose, and the order in each list is kept.
  if (Survey && Survey->TV) AddKinds({31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41});
  if (Survey && Survey->Radio) AddKinds({7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  if (Survey && Survey->Press) AddKinds({20, 21, 22, 23, 26, 27, 25, 24, 28, 29, 30});
  AddKinds({0, 1, 2, 3, 6, 4});
  // The complex-question kind is offered only when the data has a first grid question below its
  // root.
  if (Survey && Survey->Data && Survey->Data->Root &&
      Survey->Data->FirstGridQuestion(Survey->Data->Root.get()))
    AddKind(5, SeveralWaves);
  // The list built so far is freed with this object.
  if (Empty()) throw EPelNoValidWizards();
}

void TPelWizList::AddKind(int Kind, bool SeveralWaves) {
  const TPelWizClass* C = FindWizClass(Kind);
  // Kinds that are disabled or have no installed class are skipped silently.
  if (!Enabled[static_cast<size_t>(Kind)] || !C) return;
  if (C->NeedsSeveralWaves() && !SeveralWaves) return;
  Add(C->Create(Survey));
}

void TPelWizList::CollectParameters(TPelParList& List) const {
  List.Clear();
  for (int I = 0; I < Count(); ++I) {
    // Templates are visited in order and so are their parameters. The first parameter of each
    // exact class wins. For example, a template with two questions parameters contributes only the
    // first one if no earlier template supplied that class.
    const TPelParList& Pars = *GetItem(I)->ParList;
    for (int J = 0; J < Pars.Count(); ++J) {
      const TPelPar* P = Pars.GetItem(J);
      if (List.IndexOfClass(P->ClassType()) < 0) List.AddPar(CopyOf(*P));
    }
  }
}

void TPelWizList::DropRejected(int Mode) {
  // Deleting from the end keeps the indexes of the items not yet visited stable.
  for (int I = Count() - 1; I >= 0; --I)
    if (!GetItem(I)->AcceptsMode(Mode)) Delete(I);
}

void TPelWizList::DropUnavailable(int Mode) {
  for (int I = Count() - 1; I >= 0; --I) {
    TPelParList& Pars = *GetItem(I)->ParList;
    // The mode is narrowed to a byte for the parameter list.
    Pars.DropUnavailable(static_cast<uint8_t>(Mode));
    if (Pars.Empty()) Delete(I);
  }
}

TPelWiz* TPelWizList::FindKind(int Kind) const {
  for (int I = 0; I < Count(); ++I)
    if (GetItem(I)->Kind() == Kind) return GetItem(I);
  return nullptr;
}

TPelWizList* PelWizList(const TPelSurvey& Survey) { return As<TPelWizList>(Survey.WizList.get()); }

namespace {

class TPelWizBuilder : public TPelTemplateBuilder {
 public:
  void BuildTemplates(TPelSurvey& Survey) override {
    // The old list is dropped first. If building the new one throws, the survey is left with no
    // list.
    Survey.WizList.reset();
    // All kinds are disabled by default. Without survey info, every AddKind call returns early,
    // the list stays empty, and the constructor throws EPelNoValidWizards.
    std::array<bool, WizKindCount> Enabled{};
    if (Survey.Info) Enabled = Survey.Info->WizEnabled;
    // The list is kept local until the parameters have been collected. It is assigned to the
    // survey only after that succeeds.
    auto List = std::make_unique<TPelWizList>(&Survey, Enabled);
    if (Survey.ParList) List->CollectParameters(*Survey.ParList);
    Survey.WizList = std::move(List);
  }
  void DropUnavailable(TPelSurvey& Survey) override {
    TPelWizList* List = PelWizList(Survey);
    if (!List) return;
    // Templates the mode rejects outright are removed before the remaining ones trim their
    // parameters.
    List->DropRejected(Survey.Mode);
    List->DropUnavailable(Survey.Mode);
    // A mode may reject every template the survey enables: as empty as when none was built.
    if (List->Empty()) throw EPelNoValidWizards();
  }
};

}  // namespace

void RegisterWizBuilder() {
  // The builder lives for the whole program, so the pointer passed to SetPelTemplateBuilder stays
  // valid.
  static TPelWizBuilder Builder;
  SetPelTemplateBuilder(&Builder);
}

}  // namespace quin
