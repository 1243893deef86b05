#pragma once
// The point a model's owner last read or wrote the model's file, told by the
// model's serial and change count. The model has changed since when it is
// another model or has counted a change. A mark never taken stands for a
// model made afresh: such a model has changed once it counts a change.

#include <cstdint>

class ModelData;

class ModelChangeMark {
public:
    void Take(const ModelData& model);
    bool Changed(const ModelData& model) const;

private:
    std::uint64_t model_ = 0;  // serial of the model marked; no model has 0
    std::uint64_t count_ = 0;
};
