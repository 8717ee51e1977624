#include "auth/sign_in_pages.h"

#include <QRegularExpression>

namespace sign_in_pages {

const QString WAIT_HTML = QStringLiteral(R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Signing in…</title>
<style>
html,body{height:100%;margin:0}
body{display:flex;align-items:center;justify-content:center;background:#050506;color:#a1a1aa;font-family:Inter,"Segoe UI",sans-serif}
.card{padding:32px 40px;border-radius:20px;border:1px solid #27272a;background:#121214;text-align:center}
.spinner{width:28px;height:28px;box-sizing:border-box;margin:0 auto 16px;border:3px solid #27272a;border-top-color:#5865F2;border-radius:50%;animation:spin .8s linear infinite}
@keyframes spin{to{transform:rotate(360deg)}}
</style>
</head>
<body>
<div class="card"><div class="spinner"></div><div>Completing Discord login…</div></div>
</body>
</html>
)HTML");

const QString STRAY_HTML = QStringLiteral(R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<title>Not this sign-in — TOVIK'S OPTIMIZER</title>
</head>
<body style="background:#050506;color:#fafafa;font-family:Inter,'Segoe UI',system-ui,sans-serif;text-align:center;padding-top:20vh">
<p>This answer does not belong to the sign-in in progress. The app is still waiting; you can close this tab.</p>
</body>
</html>
)HTML");

const QString CANCEL_HTML = QStringLiteral(R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width,initial-scale=1">
<title>Cancelled — TOVIK'S OPTIMIZER</title>
<style>
*{box-sizing:border-box}
html,body{height:100%;margin:0}
body{display:flex;align-items:center;justify-content:center;background:#050506;color:#fafafa;font-family:Inter,"Segoe UI",system-ui,sans-serif;overflow:hidden}
.glow{position:fixed;inset:-20%;background:radial-gradient(ellipse 50% 40% at 50% 25%,rgba(239,68,68,.12),transparent 60%);pointer-events:none}
.card{position:relative;width:400px;max-width:90vw;padding:44px 36px;border-radius:24px;background:#121214;border:1px solid #27272a;text-align:center}
.brand{margin-bottom:28px;font-size:11px;font-weight:700;letter-spacing:.18em;text-transform:uppercase;color:#71717a}
.icon{width:72px;height:72px;margin:0 auto 24px;border-radius:50%;background:#27272a;border:1px solid #3f3f46;display:flex;align-items:center;justify-content:center}
h1{margin:0 0 10px;font-size:1.45rem;font-weight:750;letter-spacing:-.03em}
p{margin:0;color:#a1a1aa;font-size:.95rem;line-height:1.55}
.hint{margin-top:28px;font-size:.75rem;color:#52525b}
</style>
</head>
<body>
<div class="glow"></div>
<div class="card">
<div class="brand">TOVIK'S OPTIMIZER</div>
<div class="icon"><svg width="28" height="28" viewBox="0 0 24 24" fill="none" stroke="#a1a1aa" stroke-width="2.4" stroke-linecap="round"><path d="M6 6l12 12M18 6L6 18"/></svg></div>
<h1>Cancelled</h1>
<p>No account was connected.<br>You can close this tab safely.</p>
<div class="hint">Return to the app to try again</div>
</div>
</body>
</html>
)HTML");

const QString SUCCESS_TEMPLATE = QStringLiteral(R"HTML(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="UTF-8">
<meta name="viewport" content="width=device-width,initial-scale=1.0">
<title>TOVIK'S OPTIMIZER</title>
<link rel="preconnect" href="https://fonts.googleapis.com">
<link rel="stylesheet" href="https://fonts.googleapis.com/css2?family=Inter:wght@400;500;600;700;800&amp;display=swap">
<style>
*{box-sizing:border-box;margin:0;padding:0}
html,body{height:100%;overflow:hidden}
body{display:flex;align-items:center;justify-content:center;padding:20px;background:#000;color:#f7f8fa;font-family:Inter,Arial,sans-serif}
.bg{position:fixed;inset:0;pointer-events:none;background:
radial-gradient(700px 430px at 7% 6%,rgba(55,67,170,.34),transparent 68%),
radial-gradient(650px 420px at 48% 0%,rgba(32,38,105,.17),transparent 68%),
radial-gradient(620px 420px at 84% 94%,rgba(8,117,62,.30),transparent 68%),#000}
.drift{position:fixed;inset:-20%;pointer-events:none;filter:blur(40px);background:
radial-gradient(circle at 25% 25%,rgba(80,90,255,.08),transparent 18%),
radial-gradient(circle at 75% 75%,rgba(0,255,130,.05),transparent 20%);animation:ambient 10s ease-in-out infinite alternate}
.noise{position:fixed;inset:0;opacity:.025;pointer-events:none;background-size:180px 180px;background-image:url("data:image/svg+xml,%3Csvg xmlns='http://www.w3.org/2000/svg' width='180' height='180'%3E%3Cfilter id='n'%3E%3CfeTurbulence type='fractalNoise' baseFrequency='.85' numOctaves='4' stitchTiles='stitch'/%3E%3C/filter%3E%3Crect width='100%25' height='100%25' filter='url(%23n)'/%3E%3C/svg%3E")}
.card{position:relative;width:100%;max-width:438px;padding:43px 40px 34px;border-radius:26px;border:1px solid rgba(255,255,255,.115);background:linear-gradient(145deg,rgba(20,20,20,.985),rgba(12,12,12,.985));box-shadow:0 35px 100px rgba(0,0,0,.85),inset 0 1px 0 rgba(255,255,255,.025);text-align:center;overflow:hidden;animation:cardIn .8s cubic-bezier(.16,1,.3,1) both}
.card::before{content:"";position:absolute;inset:0;pointer-events:none;border-radius:inherit;background:linear-gradient(135deg,rgba(255,255,255,.035),transparent 35%)}
.brand{display:flex;align-items:center;justify-content:center;gap:9px;margin-bottom:25px;font-size:9px;font-weight:700;letter-spacing:4px;color:#d8d8d8;animation:fadeUp .65s ease .05s both}
.brand .dot{width:5px;height:5px;border-radius:50%;background:#55e989;box-shadow:0 0 12px rgba(55,225,130,.8)}
.badge-wrap{position:relative;width:88px;height:88px;margin:0 auto 27px}
.badge{position:relative;width:88px;height:88px;border-radius:50%;background:linear-gradient(145deg,#20c864,#12b957);box-shadow:0 0 0 7px rgba(24,196,96,.025),0 0 38px rgba(24,196,96,.18);animation:pop .7s cubic-bezier(.16,1,.3,1) .1s both}
.ring{position:absolute;inset:-9px;border-radius:50%;border:1px solid rgba(35,211,105,.14);opacity:0;animation:ring 1.5s ease-out .5s both}
.check{position:absolute;left:50%;top:50%;width:32px;height:18px;margin:-9px 0 0 -16px;border-left:4px solid #fff;border-bottom:4px solid #fff;transform:translate(2px,-2px) rotate(-45deg);filter:drop-shadow(0 1px 1px rgba(0,0,0,.18));animation:draw .5s ease .55s both}
h1{margin-bottom:11px;font-size:25px;font-weight:750;letter-spacing:-.8px;animation:fadeUp .65s ease .3s both}
.desc{color:#999;font-size:13px;line-height:1.65;animation:fadeUp .65s ease .38s both}
.profile{display:flex;align-items:center;gap:13px;margin-top:24px;padding:12px 14px;border-radius:16px;border:1px solid rgba(255,255,255,.065);background:rgba(255,255,255,.025);box-shadow:inset 0 1px 0 rgba(255,255,255,.018);text-align:left;animation:fadeUp .65s ease .48s both}
.avatar-wrap{position:relative;flex:0 0 50px;width:50px;height:50px}
.avatar-wrap img{display:block;width:50px;height:50px;border-radius:50%;object-fit:cover;border:2px solid rgba(255,255,255,.08);background:#242424}
.status{position:absolute;right:-1px;bottom:-1px;width:14px;height:14px;border-radius:50%;background:#20c96a;border:3px solid #111;box-shadow:0 0 11px rgba(32,201,106,.3)}
.who{min-width:0}
.who div{white-space:nowrap;overflow:hidden;text-overflow:ellipsis}
#name{font-size:14px;font-weight:700;color:#f4f4f4}
#username{margin-top:4px;font-size:11px;color:#777}
.foot{margin-top:23px;font-size:9px;color:#4f4f4f;animation:fadeUp .65s ease .6s both}
.foot b{color:#676767;font-weight:500}
@media (max-width:500px){.card{padding:38px 23px 31px}h1{font-size:23px}}
@keyframes ambient{from{transform:translate(-15px,-8px) scale(1)}to{transform:translate(15px,8px) scale(1.06)}}
@keyframes cardIn{from{opacity:0;transform:translateY(22px) scale(.965)}to{opacity:1;transform:none}}
@keyframes pop{0%{opacity:0;transform:scale(.25)}65%{opacity:1;transform:scale(1.08)}100%{opacity:1;transform:scale(1)}}
@keyframes ring{from{opacity:.8;transform:scale(.8)}to{opacity:0;transform:scale(1.18)}}
@keyframes draw{from{clip-path:inset(0 100% 0 0)}to{clip-path:inset(0 0 0 0)}}
@keyframes fadeUp{from{opacity:0;transform:translateY(9px)}to{opacity:1;transform:none}}
</style>
</head>
<body>
<div class="bg"></div>
<div class="drift"></div>
<div class="noise"></div>
<main class="card">
<div class="brand"><span class="dot"></span>TOVIK'S OPTIMIZER</div>
<div class="badge-wrap"><div class="ring"></div><div class="badge"><div class="check"></div></div></div>
<h1>You're connected</h1>
<p class="desc">Discord authentication succeeded.<br>You can close this tab and return to the app.</p>
<div class="profile">
<div class="avatar-wrap"><img id="avatar" alt="Discord profile picture"><span class="status"></span></div>
<div class="who"><div id="name">Verified Discord User</div><div id="username">@verified</div></div>
</div>
<div class="foot">Session is ready · <b>TOVIK'S OPTIMIZER</b></div>
</main>
<script>
(function(){
var q=new URLSearchParams(location.search);
var img=document.getElementById("avatar");
if(q.has("name"))document.getElementById("name").textContent=q.get("name");
if(q.has("username")){var u=q.get("username");document.getElementById("username").textContent=u.charAt(0)==="@"?u:"@"+u;}
if(q.has("avatar"))img.setAttribute("src",q.get("avatar"));
var placeholder="data:image/svg+xml,"+encodeURIComponent('<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 100 100"><rect width="100" height="100" fill="#222222"/><circle cx="50" cy="38" r="18" fill="#666666"/><ellipse cx="50" cy="84" rx="30" ry="19" fill="#666666"/></svg>');
function fallback(){img.onerror=null;img.src=placeholder;}
img.onerror=fallback;
if(!img.getAttribute("src")||(img.complete&&img.naturalWidth===0))fallback();
})();
</script>
</body>
</html>
)HTML");

QString html_escape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '>': out += QLatin1String("&gt;"); break;
        case '"': out += QLatin1String("&quot;"); break;
        case '\'': out += QLatin1String("&#x27;"); break;
        default: out += c;
        }
    }
    return out;
}

QString build_success_html(const QString &name, const QString &username, const std::optional<QString> &avatar_url)
{
    QString page = SUCCESS_TEMPLATE;
    const QString shownName = html_escape(name.isEmpty() ? QStringLiteral("Discord User") : name);
    QString handle = username.isEmpty() ? QStringLiteral("user") : username;
    if (!handle.startsWith(QLatin1Char('@')))
        handle.prepend(QLatin1Char('@'));
    handle = html_escape(handle);
    const QString avatar = html_escape(avatar_url.value_or(QString()));

    page.replace(QStringLiteral(">Verified Discord User<"), QLatin1Char('>') + shownName + QLatin1Char('<'));
    page.replace(QStringLiteral(">@verified<"), QLatin1Char('>') + handle + QLatin1Char('<'));

    static const QRegularExpression imgTag(QStringLiteral(R"(<img id="avatar"[^>]*>)"));
    const QRegularExpressionMatch m = imgTag.match(page);
    if (m.hasMatch()) {
        page.replace(m.capturedStart(), m.capturedLength(),
                     QStringLiteral(R"(<img id="avatar" alt="Discord profile picture" src=")") + avatar
                         + QStringLiteral(R"(">)"));
    }

    const int body = page.indexOf(QStringLiteral("</body>"));
    if (body >= 0)
        page.insert(body, QStringLiteral("<script>setTimeout(function(){try{window.close()}catch(e){}}, 3200);</script>"));
    return page;
}

} // namespace sign_in_pages
