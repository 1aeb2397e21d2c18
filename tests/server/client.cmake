# The client side of the server link: scripted transport on a virtual clock.
zevarinte_test(server_client_test
  SOURCES GlobalsTest.cpp JsonResponseTest.cpp ServerManagerTest.cpp ServerTesterTest.cpp
  DEPS zevarinte_server LABELS server)
