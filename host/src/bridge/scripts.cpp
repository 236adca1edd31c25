#include "bridge/scripts.hpp"

#include <nlohmann/json.hpp>

namespace lumora::bridge {

namespace {

constexpr const char* kBridgeTemplate = R"JS((function () {
  "use strict";
  if (window.hostBridge) return;
  var channel = window.webkit && window.webkit.messageHandlers &&
    window.webkit.messageHandlers.lumoraBridge;
  if (!channel) return;
  var TOKEN = __TOKEN__;
  var VERSION = __VERSION__;
  var pending = new Map();
  var nextId = 1;
  var listeners = new Map();
  var nextListener = 1;

  function call(operation, args) {
    return new Promise(function (resolve, reject) {
      var id = nextId++;
      pending.set(id, { resolve: resolve, reject: reject });
      try {
        channel.postMessage({ id: id, operation: operation, args: args || {}, token: TOKEN });
      } catch (err) {
        pending.delete(id);
        reject(String(err && err.message ? err.message : err));
      }
    });
  }

  function listen(event, handler) {
    if (typeof event !== "string" || typeof handler !== "function") {
      return Promise.reject("event.listen 需要事件名称和处理函数");
    }
    var id = nextListener++;
    if (!listeners.has(event)) listeners.set(event, new Map());
    listeners.get(event).set(id, handler);
    return call("event:listen", { event: event }).then(function () {
      return function unlisten() {
        var set = listeners.get(event);
        if (set && set.delete(id)) call("event:unlisten", { event: event }).catch(function () {});
      };
    });
  }

  function snake(name) {
    return name.replace(/[A-Z]/g, function (c) { return "_" + c.toLowerCase(); });
  }

  var WINDOW_METHODS = ["startDragging", "toggleMaximize", "internalToggleMaximize", "maximize",
    "unmaximize", "minimize", "close", "isMaximized", "isMinimized", "isFullscreen", "isFocused",
    "isDecorated", "isResizable", "isMaximizable", "isMinimizable", "isClosable", "isVisible",
    "isEnabled", "isAlwaysOnTop", "scaleFactor", "innerSize", "outerSize", "innerPosition",
    "outerPosition", "title", "theme", "currentMonitor", "primaryMonitor", "availableMonitors",
    "cursorPosition"];

  function makeWindowHandle() {
    var handle = { label: "main" };
    WINDOW_METHODS.forEach(function (m) {
      handle[m] = function () { return call("window:" + snake(m), {}); };
    });
    handle.listen = listen;
    handle.emit = function (event, payload) {
      return call("event:emit", { event: event, payload: payload === undefined ? null : payload });
    };
    return Object.freeze(handle);
  }
  var currentWindow = makeWindowHandle();

  var bridge = {
    core: {
      invoke: function (command, args) {
        if (typeof command !== "string") return Promise.reject("命令名称无效");
        return call("command:" + command, args);
      }
    },
    event: {
      listen: listen,
      emit: function (event, payload) {
        return call("event:emit", { event: event, payload: payload === undefined ? null : payload });
      }
    },
    app: {
      getVersion: function () { return call("app:version", {}); },
      getName: function () { return call("app:name", {}); },
      getIdentifier: function () { return call("app:identifier", {}); },
      getBundleType: function () { return call("app:bundle_type", {}); },
      getShellVersion: function () { return call("app:shell_version", {}); }
    },
    window: { getCurrentWindow: function () { return currentWindow; } },
    webviewWindow: { getCurrentWebviewWindow: function () { return currentWindow; } }
  };

  var internals = {
    version: VERSION,
    invoke: call,
    settle: function (id, ok, value) {
      var p = pending.get(id);
      if (!p) return;
      pending.delete(id);
      if (ok) p.resolve(value); else p.reject(value);
    },
    dispatch: function (event, payload) {
      var set = listeners.get(event);
      if (!set) return;
      Array.from(set.values()).forEach(function (handler) {
        try { handler({ event: event, payload: payload }); } catch (err) { console.error(err); }
      });
    }
  };

  function deepFreeze(o) {
    Object.values(o).forEach(function (v) { if (v && typeof v === "object") deepFreeze(v); });
    return Object.freeze(o);
  }
  Object.defineProperty(window, "hostBridge", { value: deepFreeze(bridge), enumerable: false });
  Object.defineProperty(window, "hostInternals", { value: Object.freeze(internals), enumerable: false });
})();)JS";

constexpr const char* kDragTemplate = R"JS((function () {
  "use strict";
  var RELEASE_AT_PRESS_POINT = __RELEASE_AT_PRESS_POINT__;
  var ATTR = "data-window-drag-region";
  var pressX = 0, pressY = 0, armedToggle = false;

  function isRegion(el) {
    if (!el || el.nodeType !== 1 || !el.hasAttribute(ATTR)) return false;
    var v = el.getAttribute(ATTR);
    return v === "" || v === "true";
  }
  function host(op) {
    var internals = window.hostInternals;
    if (internals) internals.invoke("window:" + op, {}).catch(function () {});
  }

  // Only a press directly on a region element counts: a press on one of its
  // children (a button, a link, a field) never moves the window, unless that
  // child carries the attribute itself.
  document.addEventListener("mousedown", function (e) {
    if (e.button !== 0 || !isRegion(e.target)) return;
    if (e.detail === 2) {
      if (RELEASE_AT_PRESS_POINT) {
        armedToggle = true;
        pressX = e.clientX;
        pressY = e.clientY;
      } else {
        host("internal_toggle_maximize");
      }
      return;
    }
    armedToggle = false;
    host("start_dragging");
  }, true);

  document.addEventListener("mouseup", function (e) {
    if (!armedToggle || e.button !== 0) return;
    armedToggle = false;
    if (isRegion(e.target) && e.clientX === pressX && e.clientY === pressY) {
      host("internal_toggle_maximize");
    }
  }, true);
})();)JS";

std::string replace_all(std::string text, const std::string& marker, const std::string& value) {
    for (auto pos = text.find(marker); pos != std::string::npos;
         pos = text.find(marker, pos + value.size())) {
        text.replace(pos, marker.size(), value);
    }
    return text;
}

}  // namespace

std::string bridge_script(const std::string& token, const std::string& version) {
    std::string script = replace_all(kBridgeTemplate, "__TOKEN__", nlohmann::json(token).dump());
    return replace_all(std::move(script), "__VERSION__", nlohmann::json(version).dump());
}

std::string drag_region_script(bool release_at_press_point) {
    return replace_all(kDragTemplate, "__RELEASE_AT_PRESS_POINT__",
                       release_at_press_point ? "true" : "false");
}

}  // namespace lumora::bridge
