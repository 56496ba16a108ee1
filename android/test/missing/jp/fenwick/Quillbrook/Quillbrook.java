package jp.fenwick.Quillbrook;

// An activity without any of the methods the game calls: every wrapper must
// then answer false, 0 or "" without failing.
public class Quillbrook {
    public static final StringBuilder calls = new StringBuilder();
    public static native void moveSNS();
    public static native void outSNS();
    public static native void setPoint(String kind, String points);
    public static native void makeRewardInfoFile(String appId, String reward, String value, String limit);
}
