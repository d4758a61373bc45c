// A vector of trivially copyable items that keeps its first N items in itself and takes heap
// memory only beyond them. The object lists use it: most lists hold a handful of items and are
// made by the thousand (every cell of a table holds several), so most never allocate.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>

namespace quin {

template <class T, size_t N>
class TSmallVector {
  static_assert(std::is_trivially_copyable_v<T> && N > 0);

 public:
  TSmallVector() = default;
  TSmallVector(const TSmallVector& Other) { *this = Other; }
  TSmallVector& operator=(const TSmallVector& Other) {
    if (this == &Other) return *this;
    FSize = 0;
    reserve(Other.FSize);
    CopyItems(FData, Other.FData, Other.FSize);
    FSize = Other.FSize;
    return *this;
  }
  ~TSmallVector() { Release(); }

  size_t size() const { return FSize; }
  size_t capacity() const { return FCapacity; }
  bool empty() const { return FSize == 0; }
  T* begin() { return FData; }
  T* end() { return FData + FSize; }
  const T* begin() const { return FData; }
  const T* end() const { return FData + FSize; }
  T& operator[](size_t I) { return FData[I]; }
  const T& operator[](size_t I) const { return FData[I]; }
  std::span<const T> span() const { return {FData, FSize}; }

  // Room for Count items; throws (nothing changed) when memory runs out.
  void reserve(size_t Count) {
    if (Count <= FCapacity) return;
    T* P = std::allocator<T>().allocate(Count);
    CopyItems(P, FData, FSize);
    Release();
    FData = P;
    FCapacity = Count;
  }
  void push_back(const T& Item) {
    if (FSize == FCapacity) reserve(FCapacity * 2);
    FData[FSize++] = Item;
  }
  T* insert(T* Pos, const T& Item) {
    const size_t At = static_cast<size_t>(Pos - FData);
    if (FSize == FCapacity) reserve(FCapacity * 2);
    std::copy_backward(FData + At, FData + FSize, FData + FSize + 1);
    FData[At] = Item;
    ++FSize;
    return FData + At;
  }
  T* erase(T* Pos) {
    const size_t At = static_cast<size_t>(Pos - FData);
    std::copy(FData + At + 1, FData + FSize, FData + At);
    --FSize;
    return FData + At;
  }
  // Empties the vector and gives its heap memory back.
  void clear() {
    Release();
    FData = FInline;
    FCapacity = N;
    FSize = 0;
  }
  // The items lie in heap memory (the vector grew beyond the places inside it).
  bool OnHeap() const { return FData != FInline; }
  // Empties the vector and keeps its memory for as many items.
  void ClearKeepingRoom() { FSize = 0; }
  // Both vectors empty: this one takes the heap memory of Other (giving back its own), and
  // Other is left with the places inside it.
  void TakeRoom(TSmallVector& Other) {
    if (Other.FData == Other.FInline) return;
    Release();
    FData = Other.FData;
    FCapacity = Other.FCapacity;
    Other.FData = Other.FInline;
    Other.FCapacity = N;
  }
  // Hands the items over to Other (which must be empty), leaving this vector empty.
  void MoveTo(TSmallVector& Other) {
    Other.clear();
    if (FData == FInline) {
      // All N places at once, a copy of known size (the places past FSize hold nothing read).
      std::memcpy(Other.FInline, FInline, sizeof(FInline));
    } else {
      Other.FData = FData;
      Other.FCapacity = FCapacity;
      FData = FInline;
      FCapacity = N;
    }
    Other.FSize = FSize;
    FSize = 0;
  }

 private:
  static void CopyItems(T* To, const T* From, size_t Count) { std::copy(From, From + Count, To); }
  void Release() {
    if (FData != FInline) std::allocator<T>().deallocate(FData, FCapacity);
  }

  T* FData = FInline;
  size_t FSize = 0;
  size_t FCapacity = N;
  T FInline[N];
};

}  // namespace quin
