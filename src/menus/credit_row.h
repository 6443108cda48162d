// credit_row.h — one line of the credits: writes its text into its label once, one frame after
// the row is first shown.
#pragma once

#include <string>

#include "platform/core/component.h"
#include "platform/core/reflection.h"

class CreditRow : public engine::Component {
public:
    std::string credit;

    static void Reflect(engine::TypeBuilder<CreditRow>& type);

private:
    // Runs when the row's object is first active: at scene load, or when the credits open.
    void Awake() override;
    engine::Sequence ApplyCredit();
};
