/*
 * Builds the subject and body of each mail the shop sends from a fixed table of texts, one row per
 * locale. code_mail picks the row for the locale and the text pair for the code's purpose, fills
 * in the code and tags the mail with its kind. delivery_mail fills an order's number, quantity and
 * credentials into the delivery texts. A locale with no row of its own gets the first row.
 */
#include "shop/mail_texts.hpp"

#include <array>
#include <string>

namespace lumora::shop {
namespace {

// Holds one row per language. Every field views a string literal, so the views stay valid for the
// whole program.
struct Texts {
    std::string_view locale;
    std::string_view login_subject;
    std::string_view login_body;
    std::string_view reset_subject;
    std::string_view reset_body;
    std::string_view chat_subject;
    std::string_view chat_body;
    std::string_view admin_subject;
    std::string_view admin_body;
    std::string_view delivery_subject;
    std::string_view delivery_body;
};

// Placeholders: {code}, {order}, {num}, {kami}.
constexpr std::array kTexts{
    Texts{"zh", "万特利 登录验证码",
          "您的登录验证码是 {code}，10 分钟内有效。\n如非本人操作，请忽略此邮件。",
          "万特利 重置密码验证码",
          "您正在重置登录密码，验证码是 {code}，10 分钟内有效。\n"
          "如非本人操作，请忽略此邮件，您的密码不会改变。",
          "万特利 客服验证码",
          "您正在客服对话中验证邮箱，验证码是 {code}，10 分钟内有效。\n"
          "请勿将验证码告诉任何人；如非本人操作，请忽略此邮件。",
          "万特利 后台登录验证码",
          "您正在登录万特利管理后台，验证码是 {code}，10 分钟内有效。\n"
          "请勿将验证码告诉任何人；如非本人操作，请立即检查账号安全。",
          "万特利 订单已发货：{order}",
          "您的订单 {order} 已发货（数量 {num}）。账号信息如下：\n\n{kami}\n\n"
          "请妥善保管。也可以在订单页用订单号随时查询。"},
    Texts{"en", "Vantry sign-in code",
          "Your sign-in code is {code}. It is valid for 10 minutes.\n"
          "If you did not ask for it, please ignore this mail.",
          "Vantry password reset code",
          "Your password reset code is {code}. It is valid for 10 minutes.\n"
          "If you did not ask for it, please ignore this mail; your password stays as it is.",
          "Vantry support verification code",
          "Your code to verify this address in the support chat is {code}. It is valid for "
          "10 minutes.\nNever share it with anyone; if you did not ask for it, please ignore "
          "this mail.",
          "Vantry admin sign-in code",
          "Your code to sign in to the Vantry admin console is {code}. It is valid for "
          "10 minutes.\nNever share it with anyone; if you did not ask for it, please check "
          "the account's security at once.",
          "Vantry order delivered: {order}",
          "Your order {order} has been delivered (quantity {num}). Your account details:\n\n"
          "{kami}\n\nPlease keep them safe. You can also look the order up by its number on "
          "the order page."},
    Texts{"ja", "ヴァントリー ログイン認証コード",
          "ログイン認証コードは {code} です。10 分間有効です。\n"
          "お心当たりがない場合は、このメールを無視してください。",
          "ヴァントリー パスワード再設定コード",
          "パスワード再設定コードは {code} です。10 分間有効です。\n"
          "お心当たりがない場合は、このメールを無視してください。パスワードは変更されません。",
          "ヴァントリー サポート認証コード",
          "サポートチャットのメール確認コードは {code} です。10 分間有効です。\n"
          "誰にも教えないでください。お心当たりがない場合は無視してください。",
          "ヴァントリー 管理画面ログインコード",
          "管理画面のログインコードは {code} です。10 分間有効です。\n"
          "誰にも教えないでください。お心当たりがない場合は、すぐにアカウントの安全を確認してくださ"
          "い。",
          "ヴァントリー ご注文の商品をお届けしました：{order}",
          "ご注文 {order} の商品をお届けしました（数量 {num}）。アカウント情報：\n\n{kami}\n\n"
          "大切に保管してください。注文ページで注文番号からいつでも確認できます。"},
    Texts{"ko", "반트리 로그인 인증 코드",
          "로그인 인증 코드는 {code}입니다. 10분 동안 유효합니다.\n"
          "요청하지 않으셨다면 이 메일을 무시하세요.",
          "반트리 비밀번호 재설정 코드",
          "비밀번호 재설정 코드는 {code}입니다. 10분 동안 유효합니다.\n"
          "요청하지 않으셨다면 이 메일을 무시하세요. 비밀번호는 바뀌지 않습니다.",
          "반트리 고객센터 인증 코드",
          "고객센터 채팅의 이메일 인증 코드는 {code}입니다. 10분 동안 유효합니다.\n"
          "코드를 누구에게도 알려주지 마세요. 요청하지 않으셨다면 이 메일을 무시하세요.",
          "반트리 관리자 로그인 코드",
          "관리자 콘솔 로그인 코드는 {code}입니다. 10분 동안 유효합니다.\n"
          "코드를 누구에게도 알려주지 마세요. 요청하지 않으셨다면 즉시 계정 보안을 확인하세요.",
          "반트리 주문 발송 완료: {order}",
          "주문 {order} 상품이 발송되었습니다(수량 {num}). 계정 정보:\n\n{kami}\n\n"
          "안전하게 보관하세요. 주문 페이지에서 주문 번호로 언제든지 조회할 수 있습니다."},
};

// The locale must match exactly, so a differently cased code such as "EN" falls back to the first
// row.
const Texts& texts_for(std::string_view locale) {
    for (const Texts& texts : kTexts) {
        if (texts.locale == locale) {
            return texts;
        }
    }
    return kTexts[0];
}

// Replaces every occurrence of {name}. Each new search starts just past the inserted value, so a
// value that itself contains {name} is not expanded again. A pattern without the placeholder comes
// back unchanged. For example, "a {x} b {x}" with value "1" gives "a 1 b 1".
std::string filled(std::string_view pattern, std::string_view name, std::string_view value) {
    std::string out(pattern);
    std::string placeholder = "{";
    placeholder.append(name).append("}");
    for (std::size_t at = out.find(placeholder); at != std::string::npos;
         at = out.find(placeholder, at + value.size())) {
        out.replace(at, placeholder.size(), value);
    }
    return out;
}

}  // namespace

Mail code_mail(std::string_view to, std::string_view code, CodePurpose purpose,
               std::string_view locale) {
    const Texts& texts = texts_for(locale);
    // Login has no case of its own; it breaks out to the return below, which also handles any
    // value outside the listed ones.
    switch (purpose) {
        case CodePurpose::Reset:
            return Mail{std::string(to), std::string(texts.reset_subject),
                        filled(texts.reset_body, "code", code), "reset_code"};
        case CodePurpose::Chat:
            return Mail{std::string(to), std::string(texts.chat_subject),
                        filled(texts.chat_body, "code", code), "chat_code"};
        case CodePurpose::Admin:
            return Mail{std::string(to), std::string(texts.admin_subject),
                        filled(texts.admin_body, "code", code), "admin_code"};
        case CodePurpose::Login:
            break;
    }
    return Mail{std::string(to), std::string(texts.login_subject),
                filled(texts.login_body, "code", code), "login_code"};
}

Mail delivery_mail(const Order& order) {
    const Texts& texts = texts_for(order.locale);
    // The credentials are filled in last, so a placeholder spelled inside them stays as written
    // instead of taking the order number or quantity.
    std::string body = filled(texts.delivery_body, "order", order.order_id);
    body = filled(body, "num", std::to_string(order.num));
    body = filled(body, "kami", order.kami);
    // The subject has only {order} to fill.
    return Mail{order.email, filled(texts.delivery_subject, "order", order.order_id),
                std::move(body), "delivery"};
}

}  // namespace lumora::shop
