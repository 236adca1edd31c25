/*
 * Binds every desk-pet setting procedure name on the router to its handler, wrapped with the
 * runtime so that only staff can call it. Queries read settings and mutations write them. The same
 * runtime pointer is shared by all the wrappers. Registration order carries no meaning; each name
 * maps to one handler.
 */
#include "shop/pet_procedures.hpp"

#include "shop/admin_guard.hpp"
#include "shop/pet_settings.hpp"

namespace lumora::shop {

void register_pet_procedures(rpc::Router& router,
                             const std::shared_ptr<const OrderRuntime>& runtime) {
    router.query("settings.getPetEnabled", staff_only(runtime, pet_enabled));
    router.mutation("settings.togglePet", staff_only(runtime, toggle_pet));
    router.query("settings.getChatProvider", staff_only(runtime, pet_chat_provider));
    router.mutation("settings.setChatProvider", staff_only(runtime, set_pet_chat_provider));
    router.query("settings.getWeatherConfig", staff_only(runtime, pet_weather_config));
    router.mutation("settings.setWeatherConfig", staff_only(runtime, set_pet_weather_config));

    router.query("settings.getFxConfig", staff_only(runtime, fx_config));
    router.mutation("settings.setFxEnabled", staff_only(runtime, set_fx_enabled));
    router.mutation("settings.resetFx", staff_only(runtime, reset_fx));
    // This one and setWeatherFx are the only registrations that go through staff_handler instead
    // of staff_only. Keep that choice when editing either of them.
    router.mutation("settings.setFxEffect", staff_handler(runtime, set_fx_effect));
    router.mutation("settings.deleteFxEffect", staff_only(runtime, delete_fx_effect));
    router.mutation("settings.setWeatherFx", staff_handler(runtime, set_weather_fx));
    router.mutation("settings.setFxTriggers", staff_only(runtime, set_fx_triggers));

    router.query("settings.getHolidayCopies", staff_only(runtime, holiday_copies));
    router.mutation("settings.setHolidayCopy", staff_only(runtime, set_holiday_copy));
    router.query("settings.getPetThinkRss", staff_only(runtime, pet_think_rss));
    router.mutation("settings.setPetThinkRss", staff_only(runtime, set_pet_think_rss));
}

}  // namespace lumora::shop
