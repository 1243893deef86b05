#pragma once
// A value kept beside the model for one model: the value set for a model is
// read back for that model only. Any other model (one made afresh since, as a
// new, opened or meshed model is) reads the value given at construction.

#include <cstdint>
#include <utility>

#include "model/ModelData.h"

template <class T>
class PerModel {
public:
    explicit PerModel(T initial = T{}) : initial_(initial), value_(std::move(initial)) {}

    const T& For(const ModelData& model) const { return model.Serial() == model_ ? value_ : initial_; }
    void Set(const ModelData& model, T value) {
        model_ = model.Serial();
        value_ = std::move(value);
    }

private:
    T initial_;
    std::uint64_t model_ = 0;  // serial of the model the value was set for; no model has 0
    T value_;
};
