package jp.fenwick.Quillbrook;

// Test host standing in for the activity: answers the game's static calls
// with fixed values, records them, and declares the game's native callbacks.
public class Quillbrook {
    public static final StringBuilder calls = new StringBuilder();

    private static void record(String s) { calls.append(s).append('\n'); }

    public static String getUUID() { record("getUUID"); return "uuid-\u732b-\uD83D\uDC31"; }
    public static boolean saveScreenShot(String path) { record("saveScreenShot(" + path + ")"); return true; }
    public static void callSNSApp(String text, String sns, String image) {
        record("callSNSApp(" + text + "," + sns + "," + image + ")");
    }
    public static boolean isLoadVideo_Java() { record("isLoadVideo_Java"); return true; }
    public static boolean isVideoRewordComplete_Java() { record("isVideoRewordComplete_Java"); return false; }
    public static boolean checkApplist(String pkg) { record("checkApplist(" + pkg + ")"); return pkg.equals("a.b"); }
    public static void GBMsendUserId(int owner) { record("GBMsendUserId(" + owner + ")"); }
    public static void GBMsendAppId(String app) { record("GBMsendAppId(" + app + ")"); }
    public static void GBMsendEventId(String ev) { record("GBMsendEventId(" + ev + ")"); }
    public static void GBMsendLoginCnt(int n) { record("GBMsendLoginCnt(" + n + ")"); }
    public static void showMessageBox(String title, String message) { record("showMessageBox(" + title + "," + message + ")"); }

    public static native void moveSNS();
    public static native void outSNS();
    public static native void setPoint(String kind, String points);
    public static native void makeRewardInfoFile(String appId, String reward, String value, String limit);
}
