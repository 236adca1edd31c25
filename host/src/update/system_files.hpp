// InstallFiles over the real file system.
#pragma once

#include "update/install.hpp"

namespace lumora::update {

class SystemFiles final : public InstallFiles {
public:
    std::variant<std::vector<std::string>, std::string> list(const std::string& dir) override;
    std::optional<std::string> swap_in(const std::string& staged, const std::string& dest) override;
};

}  // namespace lumora::update
