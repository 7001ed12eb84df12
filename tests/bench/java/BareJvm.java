// A bare JVM for the memory benchmark: it says it is up and then does nothing until it is killed.
public final class BareJvm {
    private BareJvm() {}

    public static void main(String[] args) throws InterruptedException {
        System.out.println("bare jvm ready");
        System.out.flush();
        Thread.sleep(Long.MAX_VALUE);
    }
}
