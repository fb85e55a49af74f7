/*
 * Keeps each page's membership in its owning list consistent from both sides. SetOwner takes a
 * page out of its old list and appends it to the new one, and a page's destructor detaches it.
 * That lets the list's destructor delete pages front-first until the list is empty. Class lookups
 * walk the Qt meta-object chain, and a name-keyed registry holds the page factories.
 */
#include "kestrel/framework/ParamPage.h"

#include <QMetaObject>
#include <QShowEvent>
#include <algorithm>
#include <map>

#include "common/keys/Keyboard.h"
#include "kestrel/framework/PageGraph.h"

TParamPage::TParamPage(QWidget* Parent) : QWidget(Parent) {}

TParamPage::~TParamPage() {
  // Detaching here is what ends the loop in ~TParamPages: each delete removes the front entry.
  SetOwner(nullptr);
}

void TParamPage::showEvent(QShowEvent* Event) {
  QWidget::showEvent(Event);
  // Runs only for shows the program triggers, not for those coming from the window system.
  if (!Event->spontaneous()) varkon::AddMnemonicsInside(this);
}

QString TParamPage::Caption() const {
  // Walks from the page's own class up through its bases. A derived page without its own entry
  // takes the caption of the nearest base listed in the page order.
  for (const QMetaObject* M = metaObject(); M; M = M->superClass()) {
    const QString Text = PageCaption(QString::fromLatin1(M->className()));
    if (!Text.isEmpty()) return Text;
  }
  return {};
}

bool TParamPage::IsOfClass(const QString& ClassName) const {
  for (const QMetaObject* M = metaObject(); M; M = M->superClass())
    if (ClassName == QLatin1String(M->className())) return true;
  return false;
}

void TParamPage::SetOwner(TParamPages* Owner) {
  if (FOwner) {
    auto& L = FOwner->FList;
    // Erase-remove drops every occurrence. Calling SetOwner with the current owner moves the page
    // to the end of the list.
    L.erase(std::remove(L.begin(), L.end(), this), L.end());
  }
  FOwner = Owner;
  if (FOwner) FOwner->FList.push_back(this);
}

int TParamPage::GetIndex() const {
  return FOwner ? FOwner->IndexOf(this) : -1;
}

TParamPages::~TParamPages() {
  while (!FList.empty()) delete FList.front();
}

TParamPage* TParamPages::GetItem(int Index) const {
  return Index >= 0 && Index < GetCount() ? FList[Index] : nullptr;
}

int TParamPages::IndexOf(const TParamPage* Page) const {
  auto It = std::find(FList.begin(), FList.end(), Page);
  return It == FList.end() ? -1 : static_cast<int>(It - FList.begin());
}

int TParamPages::PageIndexByTag(int Tag) const {
  for (int I = 0; I < GetCount(); ++I)
    if (FList[I]->property("Tag").toInt() == Tag) return I;
  return -1;
}

int TParamPages::IndexByClass(const QString& ClassName) const {
  for (int I = 0; I < GetCount(); ++I)
    if (FList[I]->IsOfClass(ClassName)) return I;
  return -1;
}

TParamPage* TParamPages::PageByClass(const QString& ClassName) const {
  return GetItem(IndexByClass(ClassName));
}

void TParamPages::CloseEvent() {
  // Iterates over a copy, so a page's handler may change the list without invalidating the loop.
  for (TParamPage* P : std::vector<TParamPage*>(FList)) P->CloseEvent();
}

void TParamPages::UpdatePage() {
  for (TParamPage* P : std::vector<TParamPage*>(FList)) P->UpdatePage();
}

void TParamPages::UpdateObject() {
  for (TParamPage* P : std::vector<TParamPage*>(FList)) P->UpdateObject();
}

namespace {
std::map<QString, TPageFactory>& Factories() {
  static std::map<QString, TPageFactory> Map;
  return Map;
}
}  // namespace

void RegisterPageClass(const QString& ClassName, TPageFactory Factory) {
  // Registering a name again replaces the earlier factory.
  Factories()[ClassName] = std::move(Factory);
}

TPageFactory PageFactoryOf(const QString& ClassName) {
  auto It = Factories().find(ClassName);
  return It == Factories().end() ? TPageFactory() : It->second;
}

void UnregisterPageClasses() {
  Factories().clear();
}
