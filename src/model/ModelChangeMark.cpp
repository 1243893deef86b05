/*
 * Marks a model by its serial and change count; Changed compares a model against the mark last
 * taken.
 */
#include "model/ModelChangeMark.h"

#include "model/ModelData.h"

void ModelChangeMark::Take(const ModelData& model) {
    model_ = model.Serial();
    count_ = model.ChangeCount();
}

bool ModelChangeMark::Changed(const ModelData& model) const {
    if (model_ == 0) return model.ChangeCount() != 0;
    return model.Serial() != model_ || model.ChangeCount() != count_;
}
