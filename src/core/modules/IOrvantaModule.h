#pragma once
// A screen that loads data from the server and shows loading and error states.

namespace orvanta {

class IOrvantaModule {
public:
    virtual ~IOrvantaModule() = default;
    virtual void getData() = 0;
    virtual void clearData() = 0;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;
    virtual void showError() = 0;
    virtual void hideError() = 0;
};

}  // namespace orvanta
