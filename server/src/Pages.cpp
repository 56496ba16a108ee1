/*
 * Builds the complete HTML documents behind four fixed page names. pageHtml picks a title and a
 * body constant by name, and page() wraps them in the shared head, style and heading. All text is
 * compiled in, so a request reads no file and shares no mutable state.
 */
#include "Pages.h"

namespace qbserver {
namespace {

// Title and body go in without HTML escaping, so both must already be valid markup. The title
// appears twice, in the title element and as the h1, which is why the bodies start below that
// level.
std::string page(const char* title, const char* body) {
    return std::string("<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"utf-8\">\n"
                       "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>") +
           title +
           "</title>\n<style>body{font-family:sans-serif;max-width:40em;margin:1em auto;padding:0 1em;"
           "line-height:1.6;color:#333}h1{font-size:1.3em}h2{font-size:1.05em}</style>\n</head>\n<body>\n<h1>" +
           title + "</h1>\n" + body + "</body>\n</html>\n";
}

const char* const kRule = R"(<p>欢迎来到Quillbrook。开始游戏即表示您同意以下使用条款。</p>
<h2>第1条 服务内容</h2>
<p>本游戏免费提供。游戏内的银小判和金小判只能在游戏中使用，不能兑换现金，也不能转让给他人。</p>
<h2>第2条 主人名</h2>
<p>主人名会显示在排行榜上，其他玩家可以看到。请不要使用他人的名字、侮辱性或违法的文字。</p>
<h2>第3条 禁止事项</h2>
<p>禁止篡改游戏数据、利用程序漏洞、向服务器发送大量或伪造的请求，以及任何妨碍其他玩家的行为。</p>
<h2>第4条 服务的变更与中止</h2>
<p>因维护等原因，服务可能会暂时中止，届时游戏会显示维护提示。服务内容可能会在不事先通知的情况下变更。</p>
<h2>第5条 免责</h2>
<p>我们尽力保证服务正常运行，但对因网络故障、设备故障等造成的数据丢失不承担责任。</p>
)";

// The text makes concrete statements about what is stored, sent and logged, so a change to that
// data needs a matching change here.
const char* const kPolicy = R"(<p>本隐私政策说明游戏会保存和发送哪些信息。</p>
<h2>保存在您设备上的信息</h2>
<p>游戏进度（猫咪的来访记录、道具、银小判和金小判、设置）保存在设备内的游戏数据中，不会自动上传。</p>
<h2>发送给游戏服务器的信息</h2>
<ul>
<li>注册时：您输入的主人名和设备识别码。服务器只检查设备识别码的格式，不会保存它。</li>
<li>每次启动时：您的主人编号（用于获取天气和服务器时间）。</li>
<li>猫咪离开时：来访编号、到达时间、猫的种类、得到的银小判和金小判数量以及满足度。</li>
<li>更改主人名和查看排行榜时：新的主人名或排行榜的种类，以及您的主人编号。</li>
</ul>
<h2>服务器保存的信息</h2>
<p>主人编号、主人名、注册时间（世界时）以及上述的离开记录。这些信息只用于计算满足度和排行榜。主人名、主人编号和成绩会在排行榜上公开显示。</p>
<p>服务器的访问记录只包含请求的种类、结果和处理时间，不包含请求的内容、主人名、设备识别码或IP地址。</p>
<h2>分析服务与推广应用</h2>
<p>游戏会向分析服务报告一次您的主人编号。获取推广应用列表时，游戏会检查列表中的应用是否已安装在设备上，并把新发现的应用报告给分析服务。电脑版的分析记录只保存在本机的游戏数据文件夹中。</p>
<h2>照片</h2>
<p>拍照模式拍下的照片保存在游戏的相册（游戏数据）中。只有在您选择保存到本机或分享时，照片才会保存到本机的图片库或交给分享功能。</p>
<h2>第三方</h2>
<p>我们不会把这些信息出售或提供给第三方。默认设置下，游戏服务器在您的设备内运行，上述发送给游戏服务器的信息不会离开您的设备。</p>
)";

// Quotes the game's error messages and its menu path; they have to match what the player sees.
const char* const kSupport = R"(<p>感谢您游玩Quillbrook。</p>
<h2>常见问题</h2>
<p><b>显示“连接失败”怎么办？</b><br>请确认网络连接后按“OK”，游戏会重新开始。正在离开的猫咪会在门口等您，记录不会丢失。</p>
<p><b>显示“维护中”怎么办？</b><br>服务器正在维护，请稍后再试。</p>
<p><b>显示“时间设置有误”怎么办？</b><br>请把设备时间设为自动，再重新启动游戏。</p>
<h2>联系我们</h2>
<p>其他问题请告诉我们，并写上您的用户ID。<br>用户ID在“选项”→“设置”里可以看到。</p>
)";

const char* const kCredit = R"(<h2>制作</h2>
<p>企划・程序・美术・音效：Quillbrook 制作组</p>
<h2>使用的开源软件</h2>
<ul>
<li>SQLite（公有领域）</li>
<li>SDL2、SDL2_image、SDL2_ttf、SDL2_mixer（zlib 许可证）</li>
<li>libcurl（curl 许可证）</li>
<li>cpp-httplib（MIT 许可证）</li>
<li>nlohmann/json（MIT 许可证）</li>
<li>TinyXML-2（zlib 许可证）</li>
<li>Noto Sans CJK 字体（SIL 开放字体许可证）</li>
</ul>
<p>感谢所有来到庭院的猫咪和主人们。</p>
)";

} // namespace

std::string pageHtml(const std::string& name) {
    // Names match exactly, with case and without a leading slash: "/rule.php" gets the empty
    // string.
    if (name == "rule.php") return page("使用条款", kRule);
    if (name == "policy.php") return page("隐私政策", kPolicy);
    if (name == "support.php") return page("客服支持", kSupport);
    if (name == "credit.php") return page("制作人员", kCredit);
    return {};
}

} // namespace qbserver
