/*
 * Keeps one shared registry of server objects in join order, with a map from each object to its
 * slot and one from identifier to object, all guarded by one recursive mutex. Removal leaves a
 * null slot, and Compact closes slots lazily so Items and IndexOf see dense indexes. Change
 * notices go out after the lock is released.
 */
#include "halden/server/Clients.h"

#include "halden/server/Halden.h"

namespace {
std::mutex gClientsLock;
// Held weakly: the list ends with its last holder, and Instance builds a fresh one on the next
// call.
std::weak_ptr<TClients> gClients;
}  // namespace

PClients TClients::Instance() {
  std::lock_guard<std::mutex> guard(gClientsLock);
  PClients result = gClients.lock();
  if (!result) {
    result.reset(new TClients);
    gClients = result;
  }
  return result;
}

void TClients::Add(THalden* Client) {
  {
    std::lock_guard<std::recursive_mutex> guard(FCS);
    // A second Add of the same object stops here, without a notice.
    if (!FIndex.emplace(Client, FList.size()).second) return;
    FList.push_back(Client);
    FByID[Client->ID()] = Client;
  }
  Notify(Client, ctInsert);
}

void TClients::Remove(THalden* Client) {
  {
    std::lock_guard<std::recursive_mutex> guard(FCS);
    // On an empty list nothing is reported; otherwise ctRemove goes out even when the object was
    // not found.
    if (FIndex.empty()) return;
    auto found = FIndex.find(Client);
    if (found != FIndex.end()) {
      FList[found->second] = nullptr;
      ++FGaps;
      FIndex.erase(found);
      FByID.erase(Client->ID());
      // Gaps are closed once they are the bigger part, which keeps the list
      // in step with its objects at a constant cost per removal.
      if (FGaps > FIndex.size()) Compact();
    }
  }
  Notify(Client, ctRemove);
}

// Moves the live pointers down in order and rewrites each slot, so [A, null, B] becomes [A, B]
// with B at 1.
void TClients::Compact() {
  if (FGaps == 0) return;
  std::size_t to = 0;
  for (THalden* client : FList) {
    if (!client) continue;
    FList[to] = client;
    FIndex[client] = to;
    ++to;
  }
  FList.resize(to);
  FGaps = 0;
}

int TClients::Count() {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  return static_cast<int>(FIndex.size());
}

THalden* TClients::Items(int Index) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  Compact();
  if (Index < 0 || Index >= static_cast<int>(FList.size())) return nullptr;
  return FList[Index];
}

THalden* TClients::ItemByID(int ID) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  auto found = FByID.find(ID);
  return found == FByID.end() ? nullptr : found->second;
}

int TClients::IndexOf(int ID) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  auto found = FByID.find(ID);
  if (found == FByID.end()) return -1;
  Compact();
  // found->second is the object; its FIndex entry is now the compacted slot.
  return static_cast<int>(FIndex[found->second]);
}

void TClients::SetOnChange(TOnChange Value) {
  std::lock_guard<std::recursive_mutex> guard(FCS);
  FOnChange = std::move(Value);
}

void TClients::Notify(THalden* Client, TChangeType ChangeType) {
  TOnChange handler;
  {
    std::lock_guard<std::recursive_mutex> guard(FCS);
    // The handler is copied under the lock and called outside it, so it may replace itself or call
    // back into the list.
    handler = FOnChange;
  }
  if (handler) handler(Client, ChangeType);
}
