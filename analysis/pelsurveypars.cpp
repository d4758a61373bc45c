// The analysis survey's parameter steps: the templates, the default base parameter, the
// parameters its mode does not offer, and the pane registry.
#include <filesystem>

#include "analysis/pelparbase.h"
#include "analysis/pelprices.h"
#include "analysis/pelrwobjectfiles.h"
#include "analysis/pelsurvey.h"
#include "base/log.h"

namespace quin {

void TPelSurvey::RegisterParPane(const TPelRWClass& ParClass, const ClassInfo* PaneClass,
                                 const ClassInfo* AltPaneClass) {
  if (ParPaneRegs && ParClass.IsAvailableInMode(static_cast<uint8_t>(Mode)))
    ParPaneRegs->Add(std::make_unique<TPelParPaneReg>(&ParClass, PaneClass, AltPaneClass));
}

void TPelSurvey::AddBaseParameter() {
  if (ParList && ParList->IndexOfClass(TPelParDefBase::StaticClass()) < 0)
    ParList->AddPar(New<TPelParDefBase>(this));
}

namespace {
TPelTemplateBuilder* GTemplateBuilder = nullptr;
}  // namespace

TPelTemplateBuilder* PelTemplateBuilder() { return GTemplateBuilder; }
void SetPelTemplateBuilder(TPelTemplateBuilder* Builder) { GTemplateBuilder = Builder; }

void TPelSurvey::PrepareTemplates() {
  if (GTemplateBuilder) GTemplateBuilder->BuildTemplates(*this);
}

void TPelSurvey::PreparePressData() {
  PreparePrices();
  LoadGlobalZKDP();
}

void TPelSurvey::PreparePrices() {
  Prices = New<TPelPrices>(this);
  std::error_code Ignored;
  if (GlobalPricesFile.empty() || !std::filesystem::is_regular_file(GlobalPricesFile, Ignored))
    return;
  try {
    TPelRWObjectFile F(this, 0);
    F.LoadFromFile(GlobalPricesFile, &RWClassOf<TPelPrices>());
    for (int I = 0; I < F.Elems.Count(); ++I)
      if (const auto* P = As<TPelPrices>(F.Elems[I]->Obj.get())) {
        Prices->Assign(*P);
        break;
      }
  } catch (const std::exception&) {
    // A damaged file leaves the lists empty: every default price is then 0.
    LogCaught(TLogLevel::Warning, "the survey's price lists cannot be read");
  }
}

void TPelSurvey::DropUnavailable() {
  if (ParList) ParList->DropUnavailable(static_cast<uint8_t>(Mode));
  if (GTemplateBuilder) GTemplateBuilder->DropUnavailable(*this);
}

}  // namespace quin
