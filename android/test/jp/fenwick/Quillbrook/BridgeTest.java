package jp.fenwick.Quillbrook;

// Runs the JNI bridge both ways under a real JVM: the game's wrappers call the
// host's static methods, the host calls the game's native callbacks.
public class BridgeTest {
    static native String callWrappers();
    static native int drain();
    static native int getInt(String key);
    static native boolean getBool(String key);
    static native String readWritableFile(String name);

    static int passed = 0, failed = 0;

    static void check(boolean ok, String what) {
        if (ok) { passed++; } else { failed++; System.out.println("FAILED: " + what); }
    }

    public static void main(String[] args) {
        System.load(args[0]);
        boolean missing = args.length > 1 && args[1].equals("missing");

        String summary = callWrappers();
        if (missing) {
            check(summary.equals("uuid=;save=0;movie=0;end=0;applist=0"), "missing methods give empty results: " + summary);
        } else {
            check(summary.equals("uuid=uuid-\u732b-\uD83D\uDC31;save=1;movie=1;end=0;applist=1"), "wrapper results: " + summary);
            String log = Quillbrook.calls.toString();
            check(log.contains("saveScreenShot(/tmp/shot.png)"), "saveScreenShot path");
            check(log.contains("callSNSApp(\u732b\uD83D\uDC31,line,/p.png)"), "share text survives, snsType 3 is line: " + log);
            check(log.contains("showMessageBox(show_ad_movie,)"), "showMovie sends the command");
            check(log.contains("GBMsendUserId(7)") && log.contains("GBMsendAppId(app)")
                  && log.contains("GBMsendEventId(toppage)") && log.contains("GBMsendLoginCnt(3)"), "analytics calls");
        }

        // Native callbacks: queued until the game's next frame (drain here).
        Quillbrook.setPoint("s", "150");
        check(getInt("silverCoin") == 0, "setPoint is queued");
        check(drain() == 1, "one task queued");
        check(getInt("silverCoin") == 150, "setPoint s 150 adds 150 silver");
        check(getBool("isCoinUpdate"), "setPoint raises isCoinUpdate");
        Quillbrook.setPoint("x", "150");
        Quillbrook.setPoint("g", "abc");
        drain();
        check(getInt("silverCoin") == 150 && getInt("goldCoin") == 0, "bad kind or number changes nothing");

        Quillbrook.moveSNS();
        drain();
        check(getBool("isSnsSuccess") && !getBool("isCatShareUpdate"), "share outside sales-cat mode sets only isSnsSuccess");
        Quillbrook.outSNS();
        drain();
        check(!getBool("isCatShareUpdate"), "cancel outside sales-cat mode changes nothing");

        Quillbrook.makeRewardInfoFile("app\u732b", "r", "10", "2030-01-01 00:00:00");
        drain();
        String plist = readWritableFile("rewardInfo.svd");
        check(plist.contains("<key>appId</key>") && plist.contains("app\u732b") && plist.contains("2030-01-01 00:00:00"),
              "reward file written: " + plist);

        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }
}
